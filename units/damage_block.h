// Damage block: a chance that a hit taken is reduced by a share and a flat amount.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Applied to every positive hit the unit takes, after the damage table and its modifier.
class DamageBlock : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float x = 0;  // the last roll, for display
    int blockValue = 0;
    float blockPercentage = 0;
    float procChance = 0;

    static void describe(TypeBuilder<DamageBlock>& t);

    void awake() override;
    // The damage after blocking, from a fresh roll.
    float BlockDamage(float damage);
    // The same for a given roll in [0, 1]: a roll below procChance blocks.
    float BlockDamage(float damage, float roll);

    int BlockValue() const { return blockValue; }
    void BlockValue(int v) { blockValue = v; }
    float BlockPercentage() const { return blockPercentage; }
    void BlockPercentage(float v) { blockPercentage = v; }
    float ProcChance() const { return procChance; }
    void ProcChance(float v) { procChance = v; }
};

}  // namespace kw
