// The message line.
#include "menus/text_animation.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"

namespace kw {

void TextAnimation::describe(TypeBuilder<TextAnimation>& t) {
    t.field("textText", &TextAnimation::textText)
        .field("animator", &TextAnimation::animator)
        .field("showSeconds", &TextAnimation::showSeconds)
        .field("fadeSeconds", &TextAnimation::fadeSeconds)
        .field("windows", &TextAnimation::windows)
        .operation("pushText", static_cast<void (TextAnimation::*)(const std::string&)>(
                                   &TextAnimation::pushText));
}

// The update at the end sets the alpha at once, so text saved in the scene does not show before a
// first push. A message pushed before this start keeps its push time and stays visible.
void TextAnimation::start() {
    lookUp();
    update();
}

void TextAnimation::lookUp() {
    textText = gameObject().getComponent<Text>();
    animator = gameObject().getComponent<Animator>();
}

void TextAnimation::pushText(const std::string& textToDisplay) {
    pushText(textToDisplay, {});
}

void TextAnimation::pushText(const std::string& textToDisplay,
                             std::initializer_list<Currency> currencies) {
    // Other components push in their own start, which may run before this one's.
    if (!textText)
        lookUp();
    if (Text* text = textText.get()) {
        // Icons and colours are parallel lists, so entry i of one belongs to entry i of the other.
        // Both are cleared first, or the last message's icons would stay.
        text->text = textToDisplay;
        text->icons.clear();
        text->iconColors.clear();
        for (Currency c : currencies) {
            text->icons.push_back({lookOf(c).picture});
            text->iconColors.push_back(lookOf(c).color);
        }
    }
    if (animator)
        animator->restart();
    // The time is set before the update, which would otherwise work out the alpha from the
    // previous message's age.
    pushedAt_ = engine().clock().shownTime;
    update();
}

float TextAnimation::visibility() {
    // The names are looked up once, on the first call, so a window added later is not noticed.
    if (!windowsFound_) {
        windowsFound_ = true;
        GameObject* line = gameObject().parent();
        GameObject* holder = line ? line->parent() : nullptr;
        for (const std::string& name : windows)
            if (GameObject* window = holder ? holder->findChild(name) : nullptr)
                windowObjects_.push_back(window);
    }
    const ScreenRect line = screenRectOf(gameObject());
    for (const Ref<GameObject>& window : windowObjects_) {
        if (!window || !window->activeInHierarchy() || groupStateOf(*window).alpha <= 0.0f)
            continue;
        const ScreenRect r = screenRectOf(*window);
        // Strict comparisons: rectangles that only share an edge do not overlap.
        if (r.min.x < line.max.x && line.min.x < r.max.x && r.min.y < line.max.y &&
            line.min.y < r.max.y)
            return 0.0f;
    }
    // Before the first push the age is infinite, and the clamp below gives 0.
    const double age = engine().clock().shownTime - pushedAt_;
    if (age <= showSeconds)
        return 1.0f;
    if (fadeSeconds <= 0.0f)
        return 0.0f;
    // With 3.0 s shown and 0.6 s of fade, an age of 3.3 s gives 1 - 0.3 / 0.6 = 0.5.
    return std::clamp(1.0f - static_cast<float>(age - showSeconds) / fadeSeconds, 0.0f, 1.0f);
}

void TextAnimation::update() {
    if (Text* text = textText.get())
        text->color.a = visibility();
}

}  // namespace kw
