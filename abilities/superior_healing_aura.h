// The superior healing aura: extra health regeneration that keeps passing during a pause.
#pragma once

#include "abilities/aura.h"

namespace kw {

// Adds `healPerSecond` to the regeneration of the holder and of each ally in range; passes
// count real time, so they go on while the game is paused. A unit near a healing aura too gets
// both, as the kinds have flags of their own.
class SuperiorHealingAura : public Aura {
public:
    int healPerSecond = 0;

    static void describe(TypeBuilder<SuperiorHealingAura>& t);

    int HealPerSecond() const { return healPerSecond; }
    void HealPerSecond(int v) { healPerSecond = v; }

protected:
    bool& flag(Buffs& buffs) const override { return buffs.superiorHealingAura; }
    float bonusFor(const BaseBehaviour& target) const override;
    void add(BaseBehaviour& target, float bonus) const override;
    void takeBack(BaseBehaviour& target, float bonus) const override;
    AbilityClock clock() const override { return AbilityClock::Real; }
};

}  // namespace kw
