// The step that waits for the player to select the King.
#include "tutorial/king_spell_tutorial.h"

#include "common/unit_roles.h"
#include "match/click_handler.h"
#include "units/base_behaviour.h"

namespace kw {

void KingSpellTutorial::describe(TypeBuilder<KingSpellTutorial>& t) {
    describeTutorial(t);
}

void KingSpellTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    ClickHandler* click = clickHandler();
    const BaseBehaviour* selected = click ? click->ClickedTarget() : nullptr;
    if (selected && isKing(selected->gameObject().name()))
        complete();
}

}  // namespace kw
