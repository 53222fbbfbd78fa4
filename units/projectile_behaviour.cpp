// The flight and the hit of a projectile.
#include "units/projectile_behaviour.h"

#include "platform/core/engine.h"
#include "units/base_behaviour.h"
#include "units/chance_on_hit_summon.h"
#include "units/lifesteal.h"
#include "units/splash.h"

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
    if (BaseBehaviour* shooter = legionnaire.get())
        if (ChanceOnHitSummon* summon = shooter->chanceOnHitSummon.get())
            summon->summonUnit();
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
        // A shooter that died meanwhile (or of this hit's thorns) still exists while its
        // corpse stands, but a dead unit's passives are no longer called.
        BaseBehaviour* shooter = legionnaire.get();
        if (shooter && shooter->alreadyDiedOnce)
            shooter = nullptr;
        if (shooter && shooter->myBuffs.lifestealActive)
            if (Lifesteal* steal = shooter->lifesteal.get())
                steal->lifesteal();
        // Splash and damage over time never both follow one projectile.
        if (shooter && target) {
            if (shooter->myBuffs.splashActive) {
                if (Splash* area = shooter->splash.get())
                    area->SplashAction(target->gameObject());
            } else if (shooter->myBuffs.doTEffect) {
                shooter->StartDoTDamage(target->gameObject());
            }
        }
    }
    engine().destroy(gameObject(), fadeTime);
}

}  // namespace kw
