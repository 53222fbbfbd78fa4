// The step that swipes the camera right.
#include "tutorial/multi_p_screen_tutorial.h"

#include "match/game_flow_script.h"

namespace kw {

void MultiPScreenTutorial::describe(TypeBuilder<MultiPScreenTutorial>& t) {
    describeTutorial(t);
}

void MultiPScreenTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (recognisedSwipe() != Swipe::Right)
        return;
    setCameraTrigger("SwipeRight");
    if (GameFlowScript* f = flow())
        f->CameraMoveTime(1.5f);
    complete();
}

}  // namespace kw
