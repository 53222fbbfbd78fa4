// The step shown when the wave overran the player's units.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; no hold. It pauses the game (time scale 0) until its button is pressed; then every minion
// dies with the King as the killer, so each counts as leaked and pays its leak bounty, and the
// wave ends. It jumps two on, over the step meant for a cleared wave.
class FailedTutorial : public Tutorial {
public:
    bool pressed = false;
    static constexpr int kJump = 2;

    static void describe(TypeBuilder<FailedTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
