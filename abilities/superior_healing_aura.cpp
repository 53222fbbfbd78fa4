// The superior healing aura: extra health regeneration that keeps passing during a pause.
#include "abilities/superior_healing_aura.h"

namespace kw {

void SuperiorHealingAura::describe(TypeBuilder<SuperiorHealingAura>& t) {
    describeAura(t);
    t.field("healPerSecond", &SuperiorHealingAura::healPerSecond);
    describeAuraRoutines(t);
}

float SuperiorHealingAura::bonusFor(const BaseBehaviour& /*target*/) const {
    return static_cast<float>(healPerSecond);
}

void SuperiorHealingAura::add(BaseBehaviour& target, float bonus) const {
    target.hpReg += bonus;
}

void SuperiorHealingAura::takeBack(BaseBehaviour& target, float bonus) const {
    target.hpReg -= bonus;
}

}  // namespace kw
