// The step that introduces the King's upgrades.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed.
class KingScreenTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<KingScreenTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
