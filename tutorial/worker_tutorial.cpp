// The step that introduces the worker screen.
#include "tutorial/worker_tutorial.h"

namespace kw {

// Locks two worker buttons on each poll until the pressed flag is set, then completes.
void WorkerTutorial::describe(TypeBuilder<WorkerTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &WorkerTutorial::pressed).operation("Press", &WorkerTutorial::Press);
}

void WorkerTutorial::Press() {
    countPress(pressed);
}

void WorkerTutorial::IsHappening() {
    showArrow();
    setButtonInteractable("BuyWorkerButton", false);
    setButtonInteractable("UpgradeWorkers", false);
    holdBuildPhase();
    if (!pressed)
        return;
    // Unlock in the completing pass: once another step is current, this method is not polled
    // again.
    setButtonInteractable("BuyWorkerButton", true);
    setButtonInteractable("UpgradeWorkers", true);
    complete();
}

}  // namespace kw
