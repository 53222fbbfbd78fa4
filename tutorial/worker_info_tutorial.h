// The step that explains ore and worker upgrades.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed and pays 25 ore.
class WorkerInfoTutorial : public Tutorial {
public:
    bool pressed = false;
    static constexpr int kOreGift = 25;

    static void describe(TypeBuilder<WorkerInfoTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
