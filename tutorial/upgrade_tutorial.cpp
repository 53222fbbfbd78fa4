// The step after the first wave: upgrading, and a swipe left.
#include "tutorial/upgrade_tutorial.h"

#include "match/resource_handler.h"
#include "platform/core/engine.h"

namespace kw {

void UpgradeTutorial::describe(TypeBuilder<UpgradeTutorial>& t) {
    describeTutorial(t);
}

void UpgradeTutorial::IsHappening() {
    engine().clock().timeScale = 1;
    if (!moveCameraOnSwipe(Swipe::Left, "SwipeLeft", 1.0f))
        return;
    if (ResourceHandler* ledger = bank())
        ledger->AddGold(kGoldGift);
    complete();
}

}  // namespace kw
