// The first step: the welcome.
#include "tutorial/tutorial_start.h"

namespace kw {

// Press() hands the pressed flag to countPress, and IsHappening(), polled while the step is
// current, completes once that flag is set.
void TutorialStart::describe(TypeBuilder<TutorialStart>& t) {
    describeTutorial(t);
    t.field("pressed", &TutorialStart::pressed).operation("Press", &TutorialStart::Press);
}

void TutorialStart::Press() {
    countPress(pressed);
}

void TutorialStart::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
