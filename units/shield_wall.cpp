// Raising the shield wall.
#include "units/shield_wall.h"

#include "units/base_behaviour.h"

namespace kw {

void ShieldWall::describe(TypeBuilder<ShieldWall>& t) {
    describeAbility(t);
    t.field("legionnaire", &ShieldWall::legionnaire)
        .field("threshold", &ShieldWall::threshold)
        .field("damageReduction", &ShieldWall::damageReduction)
        .field("reducedAttackDamage", &ShieldWall::reducedAttackDamage)
        .operation("ActivateShieldWall", &ShieldWall::ActivateShieldWall);
}

void ShieldWall::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void ShieldWall::ActivateShieldWall() {
    BaseBehaviour* unit = legionnaire.get();
    // A unit without maximum health has no share to compare.
    if (!unit || unit->maxHitPoint <= 0 || unit->myBuffs.shieldWall)
        return;
    // With threshold 0.3 and a maximum of 200, health of 50 passes this test and becomes 60 below.
    if (unit->hitpoint / unit->maxHitPoint > threshold)
        return;
    unit->myBuffs.shieldWall = true;
    // Health is at or below the threshold here, so this never lowers it.
    unit->hitpoint = threshold * unit->maxHitPoint;
    // Assigned, not multiplied: any earlier modifier is replaced.
    unit->damageModifier = 1 - damageReduction;
    // Both damage parts are scaled in place, so a second run would compound the reduction; the
    // flag set above prevents that.
    unit->baseDamage *= 1 - reducedAttackDamage;
    unit->bonusDamage *= 1 - reducedAttackDamage;
}

}  // namespace kw
