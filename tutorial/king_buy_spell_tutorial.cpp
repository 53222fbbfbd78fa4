// The step that has the player buy a king spell.
#include "tutorial/king_buy_spell_tutorial.h"

namespace kw {

void KingBuySpellTutorial::describe(TypeBuilder<KingBuySpellTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &KingBuySpellTutorial::pressed)
        .operation("Press", &KingBuySpellTutorial::Press);
}

void KingBuySpellTutorial::Press() {
    countPress(pressed);
}

void KingBuySpellTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
