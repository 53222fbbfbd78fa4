// Splash damage around the target of a hit.
#include "units/splash.h"

#include "common/unit_roles.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "units/base_behaviour.h"

namespace kw {

void Splash::describe(TypeBuilder<Splash>& t) {
    describeAbility(t);
    t.field("legionnaire", &Splash::legionnaire)
        .field("aoePercentage", &Splash::aoePercentage)
        .field("aoeRange", &Splash::aoeRange)
        .operation("SplashAction",
                   static_cast<void (Splash::*)(const Ref<GameObject>&)>(&Splash::SplashAction));
}

void Splash::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void Splash::SplashAction(GameObject& target) {
    BaseBehaviour* unit = legionnaire.get();
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    // A sphere of radius 0 still touches bodies that overlap the target's centre; a splash
    // without a range reaches nobody.
    if (!unit || !world || aoeRange <= 0)
        return;
    std::string_view enemyTag;
    if (unit->gameObject().compareTag(kLegionnaireTag))
        enemyTag = kMinionTag;
    else if (unit->gameObject().compareTag(kMinionTag))
        enemyTag = kLegionnaireTag;
    else
        return;
    const float amount = (unit->baseDamage + unit->bonusDamage) * aoePercentage;
    world->overlapSphere(target.transform().position(), static_cast<float>(aoeRange), found_);
    // The hits below may kill units, which only queues their bodies for removal: the
    // colliders found stay valid for the rest of this frame.
    for (Collider* c : found_) {
        GameObject& o = c->gameObject();
        // Skipped by object, not by one collider: the main target is never splashed.
        if (&o == &target || !o.compareTag(enemyTag))
            continue;
        if (BaseBehaviour* hit = o.getComponent<BaseBehaviour>())
            hit->OnDamage(unit->damagetype, amount, &unit->gameObject());
    }
}

}  // namespace kw
