// Attack-speed frenzy: a chance per attack to shorten the attack interval for a while.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Once it triggers it stays locked for buffDuration seconds (the routine "BlockProcc"), so a
// frenzy never stacks on a running one.
class ChanceOnHitAttackspeed : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float chanceOnHit = 0.1f;
    float attackspeedMultiplier = 0.5f;
    int buffDuration = 10;
    bool hasProcced = false;

    static void describe(TypeBuilder<ChanceOnHitAttackspeed>& t);

    void awake() override;
    // Rolls for the frenzy, unless one triggered less than buffDuration seconds ago.
    void BuffAttackSpeed();
    // Waits buffDuration seconds and unlocks the frenzy.
    Routine BlockProcc();
};

}  // namespace kw
