// The step that introduces king spells.
#pragma once

#include "tutorial/ore_gift_tutorial.h"

namespace kw {

// Pays 150 ore, the price of a spell, when its button is pressed.
class SpellInfoTutorial : public OreGiftTutorial {
public:
    static constexpr int kOreGift = 150;

    SpellInfoTutorial() : OreGiftTutorial(kOreGift) {}

    static void describe(TypeBuilder<SpellInfoTutorial>& t);
};

}  // namespace kw
