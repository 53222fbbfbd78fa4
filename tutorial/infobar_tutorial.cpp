// The step that watches the wave and branches on how it ends.
#include "tutorial/infobar_tutorial.h"

#include "common/unit_roles.h"
#include "match/resource_handler.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void InfobarTutorial::describe(TypeBuilder<InfobarTutorial>& t) {
    describeTutorial(t);
}

void InfobarTutorial::IsHappening() {
    ResourceHandler* ledger = bank();
    if (!ledger)
        return;
    // Tested before the legionnaires are counted, so a wave cleared with one survivor still takes
    // the cleared branch.
    if (ledger->MinionsLeft() == 0) {
        complete(kClearedJump);
        return;
    }
    int alive = 0;
    for (GameObject* unit : engine().findAllWithTag(kLegionnaireTag)) {
        const auto* record = unit->getComponent<BaseBehaviour>();
        if (record && !record->alreadyDiedOnce)
            ++alive;
    }
    // With the King alive and two placed units that both have alreadyDiedOnce set, alive is 1 and
    // the failure step follows.
    if (alive <= 1)
        complete(kOverrunJump);
}

}  // namespace kw
