// The step that has the player swipe down for the start-the-wave-now button.
#include "tutorial/next_wave_tutorial.h"

#include "match/game_flow_script.h"

namespace kw {

void NextWaveTutorial::describe(TypeBuilder<NextWaveTutorial>& t) {
    describeTutorial(t);
}

void NextWaveTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (recognisedSwipe() != Swipe::Down)
        return;
    if (GameFlowScript* f = flow()) {
        f->CameraMoveTime(1.0f);
        f->NextWaveSwipe(true);
    }
    complete();
}

}  // namespace kw
