// The step that waits for the player to pick a difficulty.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; no hold (the match has not begun). The camera must not move on the setup menu, so the
// camera transitions stay off while it is current. Completes when a difficulty button is pressed.
class DifficultyTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<DifficultyTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
