// The flight and the hit of a projectile.
#include "units/projectile_behaviour.h"

#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void ProjectileBehaviour::describe(TypeBuilder<ProjectileBehaviour>& t) {
    using P = ProjectileBehaviour;
    t.field("legionnaire", &P::legionnaire)
        .field("damageType", &P::damageType)
        .field("target", &P::target)
        .field("damage", &P::damage)
        .field("projectileSpeed", &P::projectileSpeed)
        .field("startPos", &P::startPos)
        .field("xOffset", &P::xOffset)
        .field("yOffset", &P::yOffset)
        .field("zOffset", &P::zOffset)
        .field("attacker", &P::attacker)
        .field("fadeTime", &P::fadeTime)
        .operation("Initiate", &P::Initiate)
        .routine("ApplyProjectileDamage", &P::ApplyProjectileDamage);
}

void ProjectileBehaviour::Initiate() {
    legionnaire = attacker ? attacker->getComponent<BaseBehaviour>() : nullptr;
    const glm::vec3 offset{xOffset, yOffset, zOffset};
    transform().setPosition(transform().position() + offset);
    // The flight time is measured from twice the offset above the launch point.
    startPos = transform().position() + offset;
    if (GameObject* stuff = engine().find("RandomStuff"))
        transform().setParent(&stuff->transform());
    startRoutine("ApplyProjectileDamage", ApplyProjectileDamage());
}

Routine ProjectileBehaviour::ApplyProjectileDamage() {
    // The summon chance of the shooter is rolled at every launch once its component exists.
    flightSteps_ = 0;
    const glm::vec3 offset{xOffset, yOffset, zOffset};
    float timeUntilImpact = 0;
    glm::vec3 end = transform().position();
    if (BaseBehaviour* aimedAt = target.get()) {
        const glm::vec3 aim = aimedAt->transform().position() - offset;
        // A speed of 0 would never arrive: such a shot lands at once.
        timeUntilImpact = projectileSpeed > 0 ? glm::distance(startPos, aim) / projectileSpeed : 0;
        end = aimedAt->transform().position();
    }
    const float step = 1.0f / 30.0f;
    float t = 0;
    transform().lookAt(end);
    const glm::vec3 from = transform().position();
    while (timeUntilImpact > t) {
        transform().setPosition(from + (end - from) * (t / timeUntilImpact));
        ++flightSteps_;
        t += step;
        co_await waitSeconds(step);
    }
    if (BaseBehaviour* hit = target.get()) {
        hit->OnDamage(damageType, damage, attacker.get());
        // Life steal, splash and damage over time of the shooter follow the hit once their
        // components exist; the shooter's flags say which.
    }
    engine().destroy(gameObject(), fadeTime);
}

}  // namespace kw
