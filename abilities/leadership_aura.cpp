// The leadership aura: bonus damage of a share of base damage, passing on real time.
#include "abilities/leadership_aura.h"

namespace kw {

void LeadershipAura::describe(TypeBuilder<LeadershipAura>& t) {
    describeAura(t);
    t.field("auramodifier", &LeadershipAura::auramodifier);
    describeAuraRoutines(t);
}

float LeadershipAura::bonusFor(const BaseBehaviour& target) const {
    return target.baseDamage * auramodifier;
}

void LeadershipAura::add(BaseBehaviour& target, float bonus) const {
    target.bonusDamage += bonus;
}

void LeadershipAura::takeBack(BaseBehaviour& target, float bonus) const {
    target.bonusDamage -= bonus;
}

}  // namespace kw
