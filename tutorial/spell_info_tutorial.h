// The step that introduces king spells.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed and pays 150 ore, the price
// of a spell.
class SpellInfoTutorial : public Tutorial {
public:
    bool pressed = false;
    static constexpr int kOreGift = 150;

    static void describe(TypeBuilder<SpellInfoTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
