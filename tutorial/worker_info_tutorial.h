// The step that explains ore and worker upgrades.
#pragma once

#include "tutorial/ore_gift_tutorial.h"

namespace kw {

// Pays 25 ore when its button is pressed.
class WorkerInfoTutorial : public OreGiftTutorial {
public:
    static constexpr int kOreGift = 25;

    WorkerInfoTutorial() : OreGiftTutorial(kOreGift) {}

    static void describe(TypeBuilder<WorkerInfoTutorial>& t);
};

}  // namespace kw
