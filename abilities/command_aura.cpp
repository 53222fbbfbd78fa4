// The command aura: bonus damage of a share of base damage, passing on game time.
#include "abilities/command_aura.h"

namespace kw {

void CommandAura::describe(TypeBuilder<CommandAura>& t) {
    describeAura(t);
    t.field("auramodifier", &CommandAura::auramodifier);
    describeAuraRoutines(t);
}

float CommandAura::bonusFor(const BaseBehaviour& target) const {
    return target.baseDamage * auramodifier;
}

void CommandAura::add(BaseBehaviour& target, float bonus) const {
    target.bonusDamage += bonus;
}

void CommandAura::takeBack(BaseBehaviour& target, float bonus) const {
    target.bonusDamage -= bonus;
}

}  // namespace kw
