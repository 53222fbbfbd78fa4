// The step that has the player buy a worker and a worker upgrade, in either order.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow, whose first child points at the worker-upgrade button and second at the buy-worker
// button; holds the build phase. Each counted press hides its half of the arrow and locks its
// button, so each purchase is made once here; both are needed to go on.
class BuyWorkerTutorial : public Tutorial {
public:
    bool pressed = false;
    bool pressed2 = false;

    static void describe(TypeBuilder<BuyWorkerTutorial>& t);

    void Press();
    void Press2();
    void IsHappening() override;
};

}  // namespace kw
