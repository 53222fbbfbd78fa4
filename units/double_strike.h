// Double strike: counts attacks and now and then makes the unit strike again.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Called by the attack delivery at every attack. When an extra attack is due it writes the
// unit's attack timer, and the delivery lands one more blow (see takeExtraAttack).
class DoubleStrike : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    int count = 0;
    float procChance = 0;
    float strikeCount = 0;

    static void describe(TypeBuilder<DoubleStrike>& t);

    void awake() override;
    // Counts one attack, from a fresh roll.
    void StrikeTwice();
    // The same for a given roll in [0, 1]: a roll below procChance after more than one
    // counted attack, or the count reaching strikeCount, makes an extra attack due.
    void StrikeTwice(float roll);
    // True once after StrikeTwice made an extra attack due; clears it.
    bool takeExtraAttack();

private:
    void markExtraAttack();
    bool extraAttackDue_ = false;
};

}  // namespace kw
