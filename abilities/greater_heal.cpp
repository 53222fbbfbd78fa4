// The greater heal's cast loop and its heal-over-time.
#include "abilities/greater_heal.h"

#include "abilities/heal.h"

namespace kw {

// Runs one endless loop per caster that borrows its target choice and heal rules from Heal, then
// leaves a timed regeneration bonus on the healed unit. The loop belongs to this component, the
// bonus routine to the target.
void GreaterHeal::describe(TypeBuilder<GreaterHeal>& t) {
    describeAbility(t);
    t.field("legionnaire", &GreaterHeal::legionnaire)
        .field("unit", &GreaterHeal::unit)
        .field("tarEffect", &GreaterHeal::tarEffect)
        .field("healAmount", &GreaterHeal::healAmount)
        .field("cooldown", &GreaterHeal::cooldown)
        .field("hotDuration", &GreaterHeal::hotDuration)
        .field("hotHeal", &GreaterHeal::hotHeal)
        .routine("HealTarget", &GreaterHeal::HealTarget);
}

void GreaterHeal::start() {
    legionnaire = ownUnit();
    startRoutine("HealTarget", HealTarget());
}

Routine GreaterHeal::HealTarget() {
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        // Frozen casters cast, dead ones do not, even before death removes this component.
        if (!caster || caster->alreadyDiedOnce)
            co_return;
        BaseBehaviour* target = Heal::chooseTarget(*caster, unit);
        // With healAmount 10 and a maximum of 100, a unit at 85 is healed to 95, while one at 95
        // makes the caster wait.
        if (!Heal::needsHeal(*target, healAmount)) {
            co_await waitRealSeconds(Heal::kNoOneWait);
            continue;
        }
        Heal::applyHeal(*target, healAmount, caster->gameObject());
        target->startRoutine(HoThealTarget(Ref<BaseBehaviour>(target)));
        castAnimation("Casting");
        caster->time = Heal::kCastTime;
        tarEffect = showEffect(targetEffect, target->transform().position() + Heal::kEffectOffset,
                               glm::quat(1, 0, 0, 0), Heal::kEffectLifetime);
        co_await waitRealSeconds(cooldown);
    }
}

// Not a coroutine itself: it reads both fields at the call, so later changes to them affect only
// later heals.
Routine GreaterHeal::HoThealTarget(Ref<BaseBehaviour> target) {
    return healOverTime(target, static_cast<float>(hotHeal), hotDuration);
}

Routine GreaterHeal::healOverTime(Ref<BaseBehaviour> target, float bonus, int seconds) {
    if (BaseBehaviour* t = target.get())
        t->hpReg += bonus;
    else
        co_return;
    // With 0 seconds the bonus is taken back without a wait.
    for (int i = 0; i < seconds; ++i)
        co_await waitRealSeconds(1);
    // Subtracts its own copy of the bonus, so overlapping heals each remove just their share.
    if (BaseBehaviour* t = target.get())
        t->hpReg -= bonus;
}

}  // namespace kw
