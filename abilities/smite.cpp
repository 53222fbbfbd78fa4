// The smite's cast loop.
#include "abilities/smite.h"

#include "abilities/spell_casting.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void Smite::describe(TypeBuilder<Smite>& t) {
    using S = Smite;
    describeAbility(t);
    t.field("legionnaire", &S::legionnaire)
        .field("spellEffect", &S::spellEffect)
        .field("cooldown", &S::cooldown)
        .field("damage", &S::damage)
        .routine("applySmite", &S::applySmite);
}

void Smite::start() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    startRoutine("applySmite", applySmite());
}

Routine Smite::applySmite() {
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        GameObject* minion = caster ? caster->closestMinion.get() : nullptr;
        if (!minion) {
            co_await waitSeconds(engine().random().range(2.0f, 5.0f));
            continue;
        }
        caster->time = -0.5f;
        const Ref<BaseBehaviour> victim(minion->getComponent<BaseBehaviour>());
        castAnimation(engine().random().range(1, 3) == 1 ? "spell1" : "spell2");
        co_await waitSeconds(0.3);
        // A target that died during the wind-up is not struck: its body may linger for its
        // death animation, but it is gone from the fight.
        if (BaseBehaviour* unit = victim.get(); unit && !unit->alreadyDiedOnce) {
            if (GameObject* made =
                    showEffect(targetEffect, unit->transform().position(), spell::kNoRotation, 0.5))
                spellEffect = made;
            unit->OnDamage(DamageType::Magic, damage, &gameObject());
        }
        co_await waitSeconds(cooldown);
    }
}

}  // namespace kw
