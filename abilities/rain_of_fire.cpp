// The rain of fire's cast loop and the removal of its effect.
#include "abilities/rain_of_fire.h"

#include "abilities/spell_casting.h"
#include "common/unit_roles.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "units/base_behaviour.h"

namespace kw {

void RainOfFire::describe(TypeBuilder<RainOfFire>& t) {
    using R = RainOfFire;
    describeAbility(t);
    t.field("spellEffect", &R::spellEffect)
        .field("target", &R::target)
        .field("legionnaire", &R::legionnaire)
        .field("damagePerSecond", &R::damagePerSecond)
        .field("duration", &R::duration)
        .field("aoeRange", &R::aoeRange)
        .field("cooldown", &R::cooldown)
        .routine("CastRainOfFire", &R::CastRainOfFire);
}

void RainOfFire::start() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    startRoutine("CastRainOfFire", CastRainOfFire());
}

void RainOfFire::onDestroy() {
    if (GameObject* effect = spellEffect.get())
        engine().destroy(*effect, 1.5);
}

Routine RainOfFire::CastRainOfFire() {
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        target = caster ? caster->closestMinion : Ref<GameObject>();
        int tick = 0;
        if (!target) {
            co_await waitRealSeconds(1);
            continue;
        }
        caster->time = -0.5f;
        const glm::vec3 spot = target->transform().position();
        // The rain keeps its template's own rotation; a scene without the template rains unseen.
        const GameObject* original = targetEffect.get();
        spellEffect =
            original ? showEffect(targetEffect, spot, original->transform().rotation()) : nullptr;
        castAnimation("spell1");
        GameObject& self = gameObject();
        while (tick <= duration) {
            if (PhysicsWorld* world = engine().system<PhysicsWorld>()) {
                world->overlapSphere(spot, static_cast<float>(aoeRange), inCircle_);
                // Pointers from the query stay valid to the end of the frame, though a hit may
                // kill a minion and remove its body.
                for (Collider* body : inCircle_) {
                    if (!body->gameObject().compareTag(kMinionTag))
                        continue;
                    if (auto* unit = body->gameObject().getComponent<BaseBehaviour>())
                        unit->OnDamage(DamageType::Magic, static_cast<float>(damagePerSecond),
                                       &self);
                }
            }
            tick += 1;
            co_await waitRealSeconds(1);
        }
        if (GameObject* effect = spellEffect.get())
            engine().destroy(*effect, 2.0);
        co_await waitRealSeconds(cooldown);
    }
}

}  // namespace kw
