// The step that waits for the player to pick a team.
#include "tutorial/team_tutorial.h"

namespace kw {

void TeamTutorial::describe(TypeBuilder<TeamTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &TeamTutorial::pressed).operation("Press", &TeamTutorial::Press);
}

void TeamTutorial::Press() {
    countPress(pressed);
}

void TeamTutorial::IsHappening() {
    showArrow();
    if (!pressed)
        return;
    setCameraTransitions(false);
    complete();
}

}  // namespace kw
