// Bounce attack: a ranged blow that jumps on from enemy to enemy, weaker at every jump.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Replaces the projectile of a ranged unit whose bounce flag is set. Each strike runs as its
// own routine on this component, beside the unit's next attacks; removing the component (at
// the unit's death) stops the strikes and takes their balls away.
class BounceAttack : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    Ref<GameObject> projectile;
    float projectileSpeed = 0;
    Ref<GameObject> randomStuff;
    std::vector<Ref<GameObject>> listOfBalls;
    int nrOfBounces = 0;
    float reductionPerBounce = 0;
    float fadeTime = 0.1f;
    float jumpRange = 20;

    static void describe(TypeBuilder<BounceAttack>& t);

    void awake() override;
    void start() override;
    void onDestroy() override;
    // One hit on `target` and up to nrOfBounces jumps to the nearest enemy not hit yet.
    Routine BounceStrike(Ref<GameObject> target, float damage);
    // Starts a strike on this component.
    void startStrike(GameObject& target, float damage);

    int NrOfBounces() const { return nrOfBounces; }
    void NrOfBounces(int v) { nrOfBounces = v; }
    float ReductionPerBounce() const { return reductionPerBounce; }
    void ReductionPerBounce(float v) { reductionPerBounce = v; }
    float JumpRange() const { return jumpRange; }
    void JumpRange(float v) { jumpRange = v; }

    // Units hit by strikes of this component so far (tests and tools).
    int hits() const { return hits_; }

private:
    // The nearest living entry of `enemies` strictly within jumpRange of `from`, or -1.
    int nextTarget(const std::vector<Ref<GameObject>>& enemies, glm::vec3 from) const;
    int hits_ = 0;
};

}  // namespace kw
