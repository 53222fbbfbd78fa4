// Swipe recognition on the match screen.
#include "menus/swipe_manager.h"

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/ui/widget_rect.h"

namespace kw {

void SwipeManager::describe(TypeBuilder<SwipeManager>& t) {
    t.field("minSwipeLength", &SwipeManager::minSwipeLength)
        .field("firstPressPos", &SwipeManager::firstPressPos)
        .field("secondPressPos", &SwipeManager::secondPressPos)
        .field("currentSwipe", &SwipeManager::currentSwipe)
        .field("buildoverlay", &SwipeManager::buildoverlay);
}

void SwipeManager::start() {
    buildoverlay = engine().find("Build Overlay");
}

void SwipeManager::update() {
    Swipes();
}

void SwipeManager::onDisable() {
    currentSwipe = {0.0f, 0.0f};
    swipeDirection = Swipe::None;
}

float SwipeManager::lowestStart() const {
    const GameObject* overlay = buildoverlay.get();
    if (!overlay)
        return 0.0f;
    // An interface object's position is its widget's pivot on the canvas; the overlay is
    // anchored to the bottom edge, so twice its pivot height is its top edge.
    if (const WidgetRect* rect = overlay->getComponent<WidgetRect>())
        return 2.0f * rect->screenPosition().y;
    return 2.0f * overlay->transform().position().y;
}

Swipe SwipeManager::classify(glm::vec2 d) {
    if (d.y > 0 && d.x > -0.5f && d.x < 0.5f)
        return Swipe::Up;
    if (d.y < 0 && d.x > -0.5f && d.x < 0.5f)
        return Swipe::Down;
    if (d.x < 0 && d.y > -0.5f && d.y < 0.5f)
        return Swipe::Left;
    if (d.x > 0 && d.y > -0.5f && d.y < 0.5f)
        return Swipe::Right;
    return Swipe::None;
}

void SwipeManager::Swipes() {
    const InputState& input = engine().input();
    if (input.pointerDown())
        firstPressPos = input.pointerPosition();
    if (input.pointerUp()) {
        secondPressPos = input.pointerPosition();
        currentSwipe = secondPressPos - firstPressPos;
        if (glm::length(currentSwipe) >= minSwipeLength && firstPressPos.y >= lowestStart()) {
            currentSwipe = glm::normalize(currentSwipe);
            // A diagonal stroke reads None too: keeping the last value instead could hand a
            // swipe recognised in the frame before to its readers a second time.
            swipeDirection = classify(currentSwipe);
            return;
        }
    }
    swipeDirection = Swipe::None;
}

}  // namespace kw
