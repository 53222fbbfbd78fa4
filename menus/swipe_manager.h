// Turns a stroke of the primary pointer on the match screen into one of four swipe directions.
#pragma once

#include <glm/vec2.hpp>

#include "common/swipe.h"
#include "platform/core/component_type.h"

namespace kw {

// Each frame: a press records where the stroke began; a release long enough, and begun above the
// build overlay, is classified by its direction, and anything else reads None. A recognised swipe
// therefore stays in `swipeDirection` from the frame of release until this component's next
// update, so every reader sees it exactly once whatever the update order.
class SwipeManager : public Component {
public:
    float minSwipeLength = 200.0f;
    glm::vec2 firstPressPos{0.0f};
    glm::vec2 secondPressPos{0.0f};
    glm::vec2 currentSwipe{0.0f};
    Ref<GameObject> buildoverlay;

    // One value for the whole program, read by the camera's transition handler and the tutorial.
    static inline Swipe swipeDirection = Swipe::None;

    static void describe(TypeBuilder<SwipeManager>& t);

    void start() override;
    void update() override;
    void onDisable() override;

    void Swipes();

    // The direction of a normalised stroke, or None for a diagonal that fits no axis.
    static Swipe classify(glm::vec2 direction);

private:
    // Strokes must begin at least this high on the reference canvas.
    float lowestStart() const;
};

}  // namespace kw
