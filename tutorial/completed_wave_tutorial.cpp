// The step that celebrates a cleared wave.
#include "tutorial/completed_wave_tutorial.h"

namespace kw {

void CompletedWaveTutorial::describe(TypeBuilder<CompletedWaveTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &CompletedWaveTutorial::pressed)
        .operation("Press", &CompletedWaveTutorial::Press);
}

// A press made while another step is current leaves the flag false, so it can't complete this step
// later; IsHappening picks up a counted press.
void CompletedWaveTutorial::Press() {
    countPress(pressed);
}

void CompletedWaveTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
