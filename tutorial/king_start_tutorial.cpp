// The step that takes the player up to the king screen.
#include "tutorial/king_start_tutorial.h"

#include "match/resource_handler.h"

namespace kw {

void KingStartTutorial::describe(TypeBuilder<KingStartTutorial>& t) {
    describeTutorial(t);
}

void KingStartTutorial::IsHappening() {
    if (!moveCameraOnSwipe(Swipe::Up, "SwipeUp", 1.5f))
        return;
    setButtonInteractable("UpgradeWorkers", true);
    setButtonInteractable("BuyWorkerButton", true);
    if (ResourceHandler* ledger = bank())
        ledger->AddWood(kOreGift);
    complete();
}

}  // namespace kw
