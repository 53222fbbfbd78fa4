// The healing aura: extra health regeneration for the holder and its allies in range.
#include "abilities/healing_aura.h"

namespace kw {

void HealingAura::describe(TypeBuilder<HealingAura>& t) {
    describeAura(t);
    t.field("healPerSecond", &HealingAura::healPerSecond);
    describeAuraRoutines(t);
}

float HealingAura::bonusFor(const BaseBehaviour& /*target*/) const {
    return static_cast<float>(healPerSecond);
}

void HealingAura::add(BaseBehaviour& target, float bonus) const {
    target.hpReg += bonus;
}

void HealingAura::takeBack(BaseBehaviour& target, float bonus) const {
    target.hpReg -= bonus;
}

}  // namespace kw
