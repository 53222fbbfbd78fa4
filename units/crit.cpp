// Critical-hit rolls.
#include "units/crit.h"

#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void Crit::describe(TypeBuilder<Crit>& t) {
    describeAbility(t);
    t.field("legionnaire", &Crit::legionnaire)
        .field("critChance", &Crit::critChance)
        .field("damageMultiplier", &Crit::damageMultiplier)
        .field("secondCritChance", &Crit::secondCritChance)
        .field("secondDamageMultiplier", &Crit::secondDamageMultiplier)
        .operation("crit", static_cast<float (Crit::*)()>(&Crit::crit));
}

void Crit::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

float Crit::crit() {
    return crit(engine().random().value());
}

// One roll decides between both effects, so they exclude each other. With chances of 0.1 and 0.2,
// a roll of 0.05 gives damageMultiplier, 0.25 gives secondDamageMultiplier and 0.5 gives 1.
float Crit::crit(float roll) const {
    if (roll <= critChance)
        return damageMultiplier;
    // Rolls up to critChance have already returned, so secondCritChance keeps its full width.
    if (roll < critChance + secondCritChance)
        return secondDamageMultiplier;
    return 1;
}

}  // namespace kw
