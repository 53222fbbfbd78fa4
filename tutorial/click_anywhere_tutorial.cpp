// The step that waits for a tap anywhere on the screen.
#include "tutorial/click_anywhere_tutorial.h"

namespace kw {

void ClickAnywhereTutorial::describe(TypeBuilder<ClickAnywhereTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &ClickAnywhereTutorial::pressed)
        .operation("Press", &ClickAnywhereTutorial::Press);
}

void ClickAnywhereTutorial::Press() {
    countPress(pressed);
}

void ClickAnywhereTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
