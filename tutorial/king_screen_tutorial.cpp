// The step that introduces the King's upgrades.
#include "tutorial/king_screen_tutorial.h"

namespace kw {

void KingScreenTutorial::describe(TypeBuilder<KingScreenTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &KingScreenTutorial::pressed).operation("Press", &KingScreenTutorial::Press);
}

void KingScreenTutorial::Press() {
    countPress(pressed);
}

void KingScreenTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
