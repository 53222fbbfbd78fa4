// The step that swipes the camera back to the build screen and hands camera control back to the
// player.
#include "tutorial/backto_build_tutorial.h"

namespace kw {

void BacktoBuildTutorial::describe(TypeBuilder<BacktoBuildTutorial>& t) {
    describeTutorial(t);
}

void BacktoBuildTutorial::IsHappening() {
    if (!moveCameraOnSwipe(Swipe::Left, "SwipeLeft", 1.0f))
        return;
    setCameraTransitions(true);
    complete();
}

}  // namespace kw
