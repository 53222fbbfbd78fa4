// The attack-speed aura: a shorter time between attacks for the holder and its allies.
#include "abilities/attackspeed_aura.h"

namespace kw {

void AttackspeedAura::describe(TypeBuilder<AttackspeedAura>& t) {
    describeAura(t);
    t.field("auramodifier", &AttackspeedAura::auramodifier);
    describeAuraRoutines(t);
}

float AttackspeedAura::bonusFor(const BaseBehaviour& /*target*/) const {
    return auramodifier;
}

void AttackspeedAura::add(BaseBehaviour& target, float bonus) const {
    target.bonusAttackSpeedMultiplier = 1 - bonus;
}

void AttackspeedAura::takeBack(BaseBehaviour& target, float /*bonus*/) const {
    target.bonusAttackSpeedMultiplier = 1;
}

}  // namespace kw
