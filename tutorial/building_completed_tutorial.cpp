// The step that waits for the wave to begin.
#include "tutorial/building_completed_tutorial.h"

#include "common/unit_roles.h"
#include "platform/core/engine.h"

namespace kw {

void BuildingCompletedTutorial::describe(TypeBuilder<BuildingCompletedTutorial>& t) {
    describeTutorial(t);
}

void BuildingCompletedTutorial::IsHappening() {
    showArrow();
    if (engine().findWithTag(kMinionTag))
        complete();
}

}  // namespace kw
