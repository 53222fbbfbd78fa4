// The command aura: bonus damage of a share of base damage, passing on game time.
#pragma once

#include "abilities/aura.h"

namespace kw {

// Adds `auramodifier` (0.2 is 20 %) of each unit's base damage to its bonus damage; passes count
// game time. The leadership aura does the same under its own flag, so the two add up.
class CommandAura : public Aura {
public:
    float auramodifier = 0;

    static void describe(TypeBuilder<CommandAura>& t);

protected:
    bool& flag(Buffs& buffs) const override { return buffs.commandAura; }
    float bonusFor(const BaseBehaviour& target) const override;
    void add(BaseBehaviour& target, float bonus) const override;
    void takeBack(BaseBehaviour& target, float bonus) const override;
    AbilityClock clock() const override { return AbilityClock::Game; }
};

}  // namespace kw
