// The step that explains ore and worker upgrades.
#include "tutorial/worker_info_tutorial.h"

#include "match/resource_handler.h"

namespace kw {

void WorkerInfoTutorial::describe(TypeBuilder<WorkerInfoTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &WorkerInfoTutorial::pressed).operation("Press", &WorkerInfoTutorial::Press);
}

void WorkerInfoTutorial::Press() {
    countPress(pressed);
}

void WorkerInfoTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (!pressed)
        return;
    if (ResourceHandler* ledger = bank())
        ledger->AddWood(kOreGift);
    complete();
}

}  // namespace kw
