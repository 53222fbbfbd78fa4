// Damage over time: a bleed or a poison on the target of a hit, which does not stack.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Applied by the melee hits of a legionnaire and by the projectile hits of any unit that has
// it. The ticks are hits from the unit (damagePerTick per second, ten ticks a second); the
// target's bleed or poison flag keeps a second effect of the same kind off while one runs.
class DamageOverTime : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    int duration = 0;
    float damagePerTick = 0;
    bool poison = false;
    bool bleed = false;

    static void describe(TypeBuilder<DamageOverTime>& t);

    void awake() override;
    // Runs on this component: the effect's ticks and the flag that blocks a second one.
    Routine ApplyLegionnaireDoT(Ref<GameObject> target);
    // Starts ApplyLegionnaireDoT on this component.
    void startOn(GameObject& target);

    int Duration() const { return duration; }
    void Duration(int v) { duration = v; }
    float DamagePerTick() const { return damagePerTick; }
    void DamagePerTick(float v) { damagePerTick = v; }
    bool Poison() const { return poison; }
    void Poison(bool v) { poison = v; }
    bool Bleed() const { return bleed; }
    void Bleed(bool v) { bleed = v; }
};

}  // namespace kw
