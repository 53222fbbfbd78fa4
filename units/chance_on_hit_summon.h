// Summon on hit: a chance per roll to call a weakened unit to the fight.
#pragma once

#include <glm/vec3.hpp>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Rolled at the melee hits of a legionnaire and at every projectile launch of any unit. The
// summon is an ordinary unit of its template's tag, made beside the summoner under the same
// parent and facing the portal.
class ChanceOnHitSummon : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    Ref<GameObject> unitToSummon;
    float chanceOnHit = 0.1f;
    float healtpointPercentage = 0.5f;
    float damagePercentage = 0.5f;
    glm::vec3 portalPosition{0.0f};

    static void describe(TypeBuilder<ChanceOnHitSummon>& t);

    void awake() override;
    // Rolls and, on success, makes the summon. Returns it (tests and tools), or null.
    Ref<GameObject> summonUnit();
};

}  // namespace kw
