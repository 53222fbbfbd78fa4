// The step that introduces the next-wave information.
#include "tutorial/next_wave_info_tutorial.h"

namespace kw {

void NextWaveInfoTutorial::describe(TypeBuilder<NextWaveInfoTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &NextWaveInfoTutorial::pressed)
        .operation("Press", &NextWaveInfoTutorial::Press);
}

void NextWaveInfoTutorial::Press() {
    countPress(pressed);
}

// The hold is renewed before the flag is tested, so the build countdown is still pinned on the
// call that completes the step.
void NextWaveInfoTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
