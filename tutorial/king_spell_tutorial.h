// The step that waits for the player to select the King.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when the info panel's selected unit is the King.
class KingSpellTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<KingSpellTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
