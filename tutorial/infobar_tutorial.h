// The step that watches the wave and branches on how it ends.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// No arrow; no hold. A cleared wave (no minions left) jumps two on, past the failure step; minions
// left with at most one living legionnaire (the King counts) jumps one on, to the failure step.
class InfobarTutorial : public Tutorial {
public:
    static constexpr int kClearedJump = 2;
    static constexpr int kOverrunJump = 1;

    static void describe(TypeBuilder<InfobarTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
