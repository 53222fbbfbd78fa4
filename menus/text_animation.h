// The message line of the match screen: one short text at a time, shown with an animation.
#pragma once

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "menus/currency.h"
#include "platform/core/component_type.h"

namespace kw {

class Animator;
class Text;

// A message stays `showSeconds` and then fades out over `fadeSeconds`, both in real time, so a
// message pushed under the paused in-match menu fades as one pushed in play. While one of
// `windows` is shown where it would overlap the line, the line is not drawn at all: a message
// never sits over a window, and still shows over the lane beside one. The windows are named as
// children of the interface object that holds the line (the line's grandparent); a name the
// scene lacks is left out.
class TextAnimation : public Component {
public:
    Ref<Text> textText;
    Ref<Animator> animator;
    float showSeconds = 3.0f;
    float fadeSeconds = 0.6f;
    std::vector<std::string> windows;

    static void describe(TypeBuilder<TextAnimation>& t);

    void start() override;
    void update() override;
    // Replaces the text shown and plays the animation again from its first state; there is no
    // queue, so a message cuts short the one before it.
    void pushText(const std::string& textToDisplay);
    // The same, with the icons of the currencies the message spends or earns drawn after it,
    // so that a message that names no currency ("Bought a worker for 60") still shows it.
    void pushText(const std::string& textToDisplay, std::initializer_list<Currency> currencies);
    // How much of the line shows now, 0 to 1.
    float visibility();

private:
    void lookUp();
    std::vector<Ref<GameObject>> windowObjects_;
    bool windowsFound_ = false;
    double pushedAt_ = -std::numeric_limits<double>::infinity();  // real time
};

}  // namespace kw
