// Life steal: every hit of the unit heals it by a share of its damage.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Called after melee, projectile and bounce hits while the unit's life-steal flag is set. The
// heal is not bounded by the maximum; the next regeneration tick brings it back down.
class Lifesteal : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float lifestealPercentage = 0;

    static void describe(TypeBuilder<Lifesteal>& t);

    void awake() override;
    void lifesteal();

    float LifestealPercentage() const { return lifestealPercentage; }
    void LifestealPercentage(float v) { lifestealPercentage = v; }
};

}  // namespace kw
