// The attack-speed frenzy and its lock.
#include "units/chance_on_hit_attackspeed.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void ChanceOnHitAttackspeed::describe(TypeBuilder<ChanceOnHitAttackspeed>& t) {
    using C = ChanceOnHitAttackspeed;
    describeAbility(t);
    t.field("legionnaire", &C::legionnaire)
        .field("chanceOnHit", &C::chanceOnHit)
        .field("attackspeedMultiplier", &C::attackspeedMultiplier)
        .field("buffDuration", &C::buffDuration)
        .field("hasProcced", &C::hasProcced)
        .operation("BuffAttackSpeed", &C::BuffAttackSpeed)
        .routine("BlockProcc", &C::BlockProcc);
}

void ChanceOnHitAttackspeed::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void ChanceOnHitAttackspeed::BuffAttackSpeed() {
    if (hasProcced)
        return;
    BaseBehaviour* unit = legionnaire.get();
    if (!unit || !engine().random().chance(chanceOnHit))
        return;
    hasProcced = true;
    if (Animator* a = unit->ownAnimator.get())
        a->setTrigger("spell1");
    // The buff runs here rather than on the unit, so the unit's own routine stops (a stun's
    // freeze, its death) do not cut it short and leave the interval shortened.
    startRoutine(unit->Buff(buffDuration, attackspeedMultiplier, unit->damagetype, "AttackSpeed",
                            Ref<GameObject>(unit->gameObject())));
    startRoutine("BlockProcc");
}

Routine ChanceOnHitAttackspeed::BlockProcc() {
    co_await waitSeconds(buffDuration);
    hasProcced = false;
}

}  // namespace kw
