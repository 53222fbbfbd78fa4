// Shield wall: once per life, when health falls low, the unit turns defensive for good.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Checked after every hit or heal that leaves the unit alive. The wall's state is the
// shieldWall flag of the unit's buffs.
class ShieldWall : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float threshold = 1;
    float damageReduction = 1;
    float reducedAttackDamage = 0;

    static void describe(TypeBuilder<ShieldWall>& t);

    void awake() override;
    // Raises the wall at or below the threshold share of maximum health, once: the unit is
    // put back at the threshold, takes less damage and deals less.
    void ActivateShieldWall();

    float Threshold() const { return threshold; }
    void Threshold(float v) { threshold = v; }
    float DamageReduction() const { return damageReduction; }
    void DamageReduction(float v) { damageReduction = v; }
    float ReducedAttackDamage() const { return reducedAttackDamage; }
    void ReducedAttackDamage(float v) { reducedAttackDamage = v; }
};

}  // namespace kw
