// The step that swipes the camera right.
#include "tutorial/multi_p_screen_tutorial.h"

namespace kw {

void MultiPScreenTutorial::describe(TypeBuilder<MultiPScreenTutorial>& t) {
    describeTutorial(t);
}

void MultiPScreenTutorial::IsHappening() {
    if (moveCameraOnSwipe(Swipe::Right, "SwipeRight", 1.5f))
        complete();
}

}  // namespace kw
