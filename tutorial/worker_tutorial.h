// The step that introduces the worker screen.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase. The worker buttons are locked while it is current, so that the
// player reads first; its button completes it and unlocks them.
class WorkerTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<WorkerTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
