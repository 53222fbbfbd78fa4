// The step that waits for the player to build a first unit.
#include "tutorial/build_tutorial.h"

#include "common/unit_roles.h"
#include "platform/core/engine.h"

namespace kw {

void BuildTutorial::describe(TypeBuilder<BuildTutorial>& t) {
    describeTutorial(t);
}

void BuildTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (engine().findAllWithTag(kLegionnaireTag).size() > 1)
        complete();
}

}  // namespace kw
