// Life steal's heal.
#include "units/lifesteal.h"

#include "units/base_behaviour.h"

namespace kw {

void Lifesteal::describe(TypeBuilder<Lifesteal>& t) {
    describeAbility(t);
    t.field("legionnaire", &Lifesteal::legionnaire)
        .field("lifestealPercentage", &Lifesteal::lifestealPercentage)
        .operation("lifesteal", &Lifesteal::lifesteal);
}

void Lifesteal::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

// The heal is negative damage that the unit deals to itself. With baseDamage 40, bonusDamage 10
// and lifestealPercentage 0.2, OnDamage receives -10. Critical multipliers and the target's
// reductions do not change the amount.
void Lifesteal::lifesteal() {
    if (BaseBehaviour* unit = legionnaire.get())
        unit->OnDamage(DamageType::Chaos,
                       -(unit->baseDamage + unit->bonusDamage) * lifestealPercentage,
                       &unit->gameObject());
}

}  // namespace kw
