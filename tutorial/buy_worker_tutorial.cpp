// The step that has the player buy a worker and a worker upgrade, in either order.
#include "tutorial/buy_worker_tutorial.h"

namespace kw {

void BuyWorkerTutorial::describe(TypeBuilder<BuyWorkerTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &BuyWorkerTutorial::pressed)
        .field("pressed2", &BuyWorkerTutorial::pressed2)
        .operation("Press", &BuyWorkerTutorial::Press)
        .operation("Press2", &BuyWorkerTutorial::Press2);
}

void BuyWorkerTutorial::Press() {
    if (!countPress(pressed))
        return;
    showArrowChild(0, false);
    setButtonInteractable("UpgradeWorkers", false);
}

void BuyWorkerTutorial::Press2() {
    if (!countPress(pressed2))
        return;
    showArrowChild(1, false);
    setButtonInteractable("BuyWorkerButton", false);
}

void BuyWorkerTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed && pressed2)
        complete();
}

}  // namespace kw
