// The step shown when the wave overran the player's units.
#include "tutorial/failed_tutorial.h"

#include "common/unit_roles.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void FailedTutorial::describe(TypeBuilder<FailedTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &FailedTutorial::pressed).operation("Press", &FailedTutorial::Press);
}

void FailedTutorial::Press() {
    countPress(pressed);
}

void FailedTutorial::IsHappening() {
    showArrow();
    // Set again on each call while the step waits, so a time scale changed elsewhere goes back to
    // 0.
    engine().clock().timeScale = 0;
    if (!pressed)
        return;
    GameObject* king = engine().find(kKingName);
    // The deaths are dealt before complete(), in the same call that sees the press. A tagged
    // object without a BaseBehaviour is skipped.
    for (GameObject* minion : engine().findAllWithTag(kMinionTag))
        if (auto* unit = minion->getComponent<BaseBehaviour>())
            unit->OnDeath(king);
    complete(kJump);
}

}  // namespace kw
