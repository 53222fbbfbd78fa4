// Coup de grâce: the shrinking attack interval and its critical blow.
#include "units/coupdegrace.h"

#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

namespace {
// The interval stops shrinking once it is this short.
constexpr float kShortestInterval = 0.055f;
}  // namespace

void Coupdegrace::describe(TypeBuilder<Coupdegrace>& t) {
    describeAbility(t);
    t.field("legionnaire", &Coupdegrace::legionnaire)
        .field("attackSpeedMultiplier", &Coupdegrace::attackSpeedMultiplier)
        .field("critChance", &Coupdegrace::critChance)
        .field("damageMultiplier", &Coupdegrace::damageMultiplier)
        .operation("coupdegrace", static_cast<float (Coupdegrace::*)()>(&Coupdegrace::coupdegrace));
}

void Coupdegrace::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

float Coupdegrace::coupdegrace() {
    return coupdegrace(engine().random().value());
}

float Coupdegrace::coupdegrace(float roll) {
    if (BaseBehaviour* unit = legionnaire.get())
        if (unit->attackSpeed * unit->bonusAttackSpeedMultiplier > kShortestInterval)
            unit->bonusAttackSpeedMultiplier *= 1 - attackSpeedMultiplier;
    return roll <= critChance ? damageMultiplier : 1.0f;
}

}  // namespace kw
