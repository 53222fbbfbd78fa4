// The step that takes the player up to the king screen.
#include "tutorial/king_start_tutorial.h"

#include "match/game_flow_script.h"
#include "match/resource_handler.h"

namespace kw {

void KingStartTutorial::describe(TypeBuilder<KingStartTutorial>& t) {
    describeTutorial(t);
}

void KingStartTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (recognisedSwipe() != Swipe::Up)
        return;
    setButtonInteractable("UpgradeWorkers", true);
    setButtonInteractable("BuyWorkerButton", true);
    setCameraTrigger("SwipeUp");
    if (GameFlowScript* f = flow())
        f->CameraMoveTime(1.5f);
    if (ResourceHandler* ledger = bank())
        ledger->AddWood(kOreGift);
    complete();
}

}  // namespace kw
