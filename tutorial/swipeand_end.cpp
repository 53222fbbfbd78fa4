// The step that sends the player back to the lane before the end.
#include "tutorial/swipeand_end.h"

namespace kw {

void SwipeandEnd::describe(TypeBuilder<SwipeandEnd>& t) {
    describeTutorial(t);
    t.field("pressed", &SwipeandEnd::pressed).operation("Press", &SwipeandEnd::Press);
}

void SwipeandEnd::Press() {
    countPress(pressed);
}

void SwipeandEnd::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
