// Critical hits: a chance per attack of one of two attack multipliers.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Rolled once per attack by the unit's attack delivery; the multiplier it returns applies to
// the blow (and marks it as a critical hit when above 1).
class Crit : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float critChance = 0;
    float damageMultiplier = 0;
    float secondCritChance = 0;
    float secondDamageMultiplier = 0;

    static void describe(TypeBuilder<Crit>& t);

    void awake() override;
    // The attack multiplier of one attack, from a fresh roll.
    float crit();
    // The same for a given roll in [0, 1]: the first effect up to critChance, the second up
    // to (not including) critChance + secondCritChance, else 1.
    float crit(float roll) const;
};

}  // namespace kw
