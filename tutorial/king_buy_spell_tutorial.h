// The step that has the player buy a king spell.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when a spell button is pressed.
class KingBuySpellTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<KingBuySpellTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
