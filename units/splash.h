// Splash: a share of the unit's damage to every enemy near the target of a hit.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class Collider;

// Called after melee, projectile and bounce hits. Splash ignores the attack's critical
// multiplier and never hits the main target.
class Splash : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float aoePercentage = 0;
    int aoeRange = 0;

    static void describe(TypeBuilder<Splash>& t);

    void awake() override;
    void SplashAction(GameObject& target);
    void SplashAction(const Ref<GameObject>& target) {
        if (GameObject* o = target.get())
            SplashAction(*o);
    }

    float AoePercentage() const { return aoePercentage; }
    void AoePercentage(float v) { aoePercentage = v; }
    int AoeRange() const { return aoeRange; }
    void AoeRange(int v) { aoeRange = v; }

private:
    std::vector<Collider*> found_;  // reused by every splash
};

}  // namespace kw
