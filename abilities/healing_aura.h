// The healing aura: extra health regeneration for the holder and its allies in range.
#pragma once

#include "abilities/aura.h"

namespace kw {

// Adds `healPerSecond` to the regeneration of the holder and of each ally in range; passes
// count game time, so they stall while the game is paused. On a minion its effect is removed
// at every pass and so never seen.
class HealingAura : public Aura {
public:
    int healPerSecond = 0;

    static void describe(TypeBuilder<HealingAura>& t);

    int HealPerSecond() const { return healPerSecond; }
    void HealPerSecond(int v) { healPerSecond = v; }

protected:
    bool& flag(Buffs& buffs) const override { return buffs.healingAura; }
    float bonusFor(const BaseBehaviour& target) const override;
    void add(BaseBehaviour& target, float bonus) const override;
    void takeBack(BaseBehaviour& target, float bonus) const override;
    AbilityClock clock() const override { return AbilityClock::Game; }
    bool hidesEffectOnMinions() const override { return true; }
};

}  // namespace kw
