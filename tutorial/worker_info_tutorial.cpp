// The step that explains ore and worker upgrades.
#include "tutorial/worker_info_tutorial.h"

namespace kw {

void WorkerInfoTutorial::describe(TypeBuilder<WorkerInfoTutorial>& t) {
    describeOreGift(t);
}

}  // namespace kw
