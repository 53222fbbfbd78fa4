// The message line.
#include "menus/text_animation.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace kw {

void TextAnimation::describe(TypeBuilder<TextAnimation>& t) {
    t.field("textText", &TextAnimation::textText)
        .field("animator", &TextAnimation::animator)
        .operation("pushText", &TextAnimation::pushText);
}

void TextAnimation::start() {
    lookUp();
}

void TextAnimation::lookUp() {
    textText = gameObject().getComponent<Text>();
    animator = gameObject().getComponent<Animator>();
}

void TextAnimation::pushText(const std::string& textToDisplay) {
    // Other components push in their own start, which may run before this one's.
    if (!textText)
        lookUp();
    if (textText)
        textText->text = textToDisplay;
    if (animator)
        animator->restart();
}

}  // namespace kw
