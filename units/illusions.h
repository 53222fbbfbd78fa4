// Illusions: a chance per melee hit to make a weakened copy of the unit beside it.
#pragma once

#include <glm/vec3.hpp>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Called by the melee hits of a legionnaire. The illusion is a copy of the whole unit as it
// stands, with reduced health and damage and without Illusions of its own, placed toward the
// portal end of the lane and facing the portal.
class Illusions : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float chanceOnHit = 0.1f;
    float healtpointPercentage = 0.5f;
    float damagePercentage = 0.5f;
    glm::vec3 portalPosition{0.0f};

    static void describe(TypeBuilder<Illusions>& t);

    void awake() override;
    // Rolls and, on success, makes one illusion. Returns it (tests and tools), or null.
    Ref<GameObject> summonIllusion();
};

}  // namespace kw
