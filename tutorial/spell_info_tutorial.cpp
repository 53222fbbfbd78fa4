// The step that introduces king spells.
#include "tutorial/spell_info_tutorial.h"

#include "match/resource_handler.h"

namespace kw {

void SpellInfoTutorial::describe(TypeBuilder<SpellInfoTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &SpellInfoTutorial::pressed).operation("Press", &SpellInfoTutorial::Press);
}

void SpellInfoTutorial::Press() {
    countPress(pressed);
}

void SpellInfoTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (!pressed)
        return;
    if (ResourceHandler* ledger = bank())
        ledger->AddWood(kOreGift);
    complete();
}

}  // namespace kw
