// The attack-speed aura: a shorter time between attacks for the holder and its allies.
#pragma once

#include "abilities/aura.h"

namespace kw {

// Sets the attack-interval factor of the holder and of each ally in range to
// 1 - `auramodifier` (0.25: every 0.75 of the normal interval) and back to 1 when it ends; it
// sets rather than multiplies, so it overwrites any other change to that factor. Passes count
// real time.
class AttackspeedAura : public Aura {
public:
    float auramodifier = 0;

    static void describe(TypeBuilder<AttackspeedAura>& t);

protected:
    bool& flag(Buffs& buffs) const override { return buffs.attackSpeedAura; }
    float bonusFor(const BaseBehaviour& target) const override;
    void add(BaseBehaviour& target, float bonus) const override;
    void takeBack(BaseBehaviour& target, float bonus) const override;
    AbilityClock clock() const override { return AbilityClock::Real; }
};

}  // namespace kw
