// The step that waits for the player to pick a difficulty.
#include "tutorial/difficulty_tutorial.h"

namespace kw {

void DifficultyTutorial::describe(TypeBuilder<DifficultyTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &DifficultyTutorial::pressed).operation("Press", &DifficultyTutorial::Press);
}

void DifficultyTutorial::Press() {
    countPress(pressed);
}

void DifficultyTutorial::IsHappening() {
    showArrow();
    setCameraTransitions(false);
    if (pressed)
        complete();
}

}  // namespace kw
