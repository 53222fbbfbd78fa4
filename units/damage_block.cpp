// Blocking of hits taken.
#include "units/damage_block.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void DamageBlock::describe(TypeBuilder<DamageBlock>& t) {
    describeAbility(t);
    t.field("legionnaire", &DamageBlock::legionnaire)
        .field("x", &DamageBlock::x)
        .field("blockValue", &DamageBlock::blockValue)
        .field("blockPercentage", &DamageBlock::blockPercentage)
        .field("procChance", &DamageBlock::procChance)
        .operation("BlockDamage",
                   static_cast<float (DamageBlock::*)(float)>(&DamageBlock::BlockDamage));
}

void DamageBlock::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

float DamageBlock::BlockDamage(float damage) {
    return BlockDamage(damage, engine().random().value());
}

// The share comes off first, then the flat amount: with blockPercentage 0.25 and blockValue 10, a
// blocked hit of 100 becomes 65. The result stops at 0, because a negative amount would heal when
// passed to OnDamage.
float DamageBlock::BlockDamage(float damage, float roll) {
    // Stored before the test, so x also shows rolls that failed to block.
    x = roll;
    if (roll < procChance)
        return std::max(0.0f, (1 - blockPercentage) * damage - static_cast<float>(blockValue));
    return damage;
}

}  // namespace kw
