// The button steps that pay ore.
#include "tutorial/ore_gift_tutorial.h"

#include "match/resource_handler.h"

namespace kw {

void OreGiftTutorial::Press() {
    countPress(pressed);
}

void OreGiftTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (!pressed)
        return;
    if (ResourceHandler* ledger = bank())
        ledger->AddWood(oreGift_);
    complete();
}

}  // namespace kw
