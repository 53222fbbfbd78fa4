// The step that celebrates a cleared wave.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed. It is reached only when the
// wave was cleared: the failure step before it jumps over it.
class CompletedWaveTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<CompletedWaveTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
