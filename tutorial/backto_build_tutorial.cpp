// The step that swipes the camera back to the build screen and hands camera control back to the
// player.
#include "tutorial/backto_build_tutorial.h"

#include "match/game_flow_script.h"

namespace kw {

void BacktoBuildTutorial::describe(TypeBuilder<BacktoBuildTutorial>& t) {
    describeTutorial(t);
}

void BacktoBuildTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (recognisedSwipe() != Swipe::Left)
        return;
    setCameraTrigger("SwipeLeft");
    if (GameFlowScript* f = flow())
        f->CameraMoveTime(1.0f);
    setCameraTransitions(true);
    complete();
}

}  // namespace kw
