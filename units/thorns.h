// Thorns: every hit the unit takes returns a share of it, plus a flat amount, to the attacker.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// The return is a Chaos hit from the thorns unit, so it meets the attacker's armour, modifier
// and block and may kill it. A return never triggers thorns in turn: two thorns units would
// otherwise trade returns without end within one hit.
class Thorns : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float returnPercentage = 0;
    float returnValue = 0;

    static void describe(TypeBuilder<Thorns>& t);

    void awake() override;
    // `damage` is the hit taken after table, modifier and block.
    void ReturnDamage(float damage, BaseBehaviour* attacker);

    float ReturnPercentage() const { return returnPercentage; }
    void ReturnPercentage(float v) { returnPercentage = v; }
    float ReturnValue() const { return returnValue; }
    void ReturnValue(float v) { returnValue = v; }
};

}  // namespace kw
