// The step that waits for the player to select a unit.
#include "tutorial/unit_info_tutorial.h"

#include "match/click_handler.h"
#include "platform/core/game_object.h"

namespace kw {

void UnitInfoTutorial::describe(TypeBuilder<UnitInfoTutorial>& t) {
    describeTutorial(t);
}

void UnitInfoTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (GameObject* swipes = swipeManagerObject(); swipes && swipes->activeSelf())
        swipes->setActive(false);
    ClickHandler* click = clickHandler();
    if (click && click->ClickedTarget())
        complete();
}

}  // namespace kw
