// Coup de grâce: every attack shortens the next interval, with a chance of a critical blow.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Used by the attack delivery of a unit that has no Crit. The interval keeps shrinking for
// the unit's life (its start resets it), down to a floor of about 0.055 s.
class Coupdegrace : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float attackSpeedMultiplier = 0;
    float critChance = 0;
    float damageMultiplier = 0;

    static void describe(TypeBuilder<Coupdegrace>& t);

    void awake() override;
    // Shortens the next interval and returns the attack multiplier, from a fresh roll.
    float coupdegrace();
    // The same for a given roll in [0, 1].
    float coupdegrace(float roll);
};

}  // namespace kw
