// A shot of a ranged unit: flies to where its target stood at launch and, when its flight time
// is over, hits the target wherever it is then.
#pragma once

#include <glm/vec3.hpp>

#include "common/damage_types.h"
#include "platform/core/component_type.h"

namespace kw {

class BaseBehaviour;

// Made from the shooter's projectile template and set up by BaseBehaviour::initiateProjectile.
// It lives under "RandomStuff" and removes itself `fadeTime` seconds after the hit. The flight
// time is fixed at launch and nothing is tested on the way: a target that walks away is still
// hit, a target that no longer exists takes nothing.
class ProjectileBehaviour : public Component {
public:
    Ref<BaseBehaviour> legionnaire;
    kw::DamageType damageType = kw::DamageType::Chaos;
    Ref<BaseBehaviour> target;
    float damage = 0;
    float projectileSpeed = 0;
    glm::vec3 startPos{0.0f};
    float xOffset = 0;
    float yOffset = 0;
    float zOffset = 0;
    Ref<GameObject> attacker;
    float fadeTime = 0;

    static void describe(TypeBuilder<ProjectileBehaviour>& t);

    // Places the projectile at its launch offset and starts "ApplyProjectileDamage".
    void Initiate();
    Routine ApplyProjectileDamage();

    kw::DamageType DamageType() const { return damageType; }
    void DamageType(kw::DamageType v) { damageType = v; }
    Ref<BaseBehaviour> Target() const { return target; }
    void Target(Ref<BaseBehaviour> v) { target = v; }
    float Damage() const { return damage; }
    void Damage(float v) { damage = v; }
    float ProjectileSpeed() const { return projectileSpeed; }
    void ProjectileSpeed(float v) { projectileSpeed = v; }
    glm::vec3 StartPos() const { return startPos; }
    void StartPos(glm::vec3 v) { startPos = v; }
    float XOffset() const { return xOffset; }
    void XOffset(float v) { xOffset = v; }
    float YOffset() const { return yOffset; }
    void YOffset(float v) { yOffset = v; }
    float ZOffset() const { return zOffset; }
    void ZOffset(float v) { zOffset = v; }
    Ref<GameObject> Attacker() const { return attacker; }
    void Attacker(Ref<GameObject> v) { attacker = v; }
    float FadeTime() const { return fadeTime; }
    void FadeTime(float v) { fadeTime = v; }

    // How many times the flight has moved the projectile so far (tests and tools).
    int flightSteps() const { return flightSteps_; }

private:
    int flightSteps_ = 0;
};

}  // namespace kw
