// The message line of the match screen: one short text at a time, shown with an animation.
#pragma once

#include <string>

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class Text;

class TextAnimation : public Component {
public:
    Ref<Text> textText;
    Ref<Animator> animator;

    static void describe(TypeBuilder<TextAnimation>& t);

    void start() override;
    // Replaces the text shown and plays the animation again from its first state; there is no
    // queue, so a message cuts short the one before it.
    void pushText(const std::string& textToDisplay);

private:
    void lookUp();
};

}  // namespace kw
