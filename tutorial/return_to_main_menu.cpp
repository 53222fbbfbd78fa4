// The step that shows the way back to the main menu.
#include "tutorial/return_to_main_menu.h"

namespace kw {

void ReturnToMainMenu::describe(TypeBuilder<ReturnToMainMenu>& t) {
    describeTutorial(t);
    t.field("pressed", &ReturnToMainMenu::pressed).operation("Press", &ReturnToMainMenu::Press);
}

void ReturnToMainMenu::Press() {
    countPress(pressed);
}

void ReturnToMainMenu::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
