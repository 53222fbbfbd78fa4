// Bleeds and poisons.
#include "units/damage_over_time.h"

#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void DamageOverTime::describe(TypeBuilder<DamageOverTime>& t) {
    using D = DamageOverTime;
    describeAbility(t);
    t.field("legionnaire", &D::legionnaire)
        .field("duration", &D::duration)
        .field("damagePerTick", &D::damagePerTick)
        .field("poison", &D::poison)
        .field("bleed", &D::bleed);
}

void DamageOverTime::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void DamageOverTime::startOn(GameObject& target) {
    startRoutine(ApplyLegionnaireDoT(Ref<GameObject>(target)));
}

Routine DamageOverTime::ApplyLegionnaireDoT(Ref<GameObject> target) {
    // A component with both kinds set bleeds.
    const bool isBleed = bleed;
    if (!isBleed && !poison)
        co_return;
    const Ref<BaseBehaviour> victim = target ? target->getComponent<BaseBehaviour>() : nullptr;
    const BaseBehaviour* unit = legionnaire.get();
    if (!victim || !unit)
        co_return;
    bool& running = isBleed ? victim->myBuffs.bleed : victim->myBuffs.poison;
    if (running)
        co_return;
    running = true;
    // The flag comes down however the effect ends: on time, or because this routine was
    // stopped (the giver's object destroyed). A flag left up would make the target immune to
    // that kind for good.
    struct ClearFlag {
        Ref<BaseBehaviour> victim;
        bool isBleed;
        ~ClearFlag() {
            if (BaseBehaviour* v = victim.get())
                (isBleed ? v->myBuffs.bleed : v->myBuffs.poison) = false;
        }
    } clear{victim, isBleed};
    startRoutine(victim->Buff(duration, damagePerTick,
                              isBleed ? DamageType::Normal : DamageType::Magic, "DoT",
                              Ref<GameObject>(unit->gameObject())));
    co_await waitRealSeconds(duration);
}

}  // namespace kw
