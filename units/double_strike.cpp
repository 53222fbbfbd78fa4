// Double strike's attack counting.
#include "units/double_strike.h"

#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void DoubleStrike::describe(TypeBuilder<DoubleStrike>& t) {
    describeAbility(t);
    t.field("legionnaire", &DoubleStrike::legionnaire)
        .field("count", &DoubleStrike::count)
        .field("procChance", &DoubleStrike::procChance)
        .field("strikeCount", &DoubleStrike::strikeCount)
        .operation("StrikeTwice",
                   static_cast<void (DoubleStrike::*)()>(&DoubleStrike::StrikeTwice));
}

void DoubleStrike::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void DoubleStrike::StrikeTwice() {
    StrikeTwice(engine().random().value());
}

// The call that makes an extra attack due resets the count and is not counted itself. With
// procChance 0 and strikeCount 3, three calls raise count to 3 and the fourth triggers.
void DoubleStrike::StrikeTwice(float roll) {
    // The only roll of the family that succeeds strictly below its chance.
    if (roll < procChance && count > 1) {
        markExtraAttack();
        count = 0;
        return;
    }
    // A strikeCount of 0 turns the fixed rhythm off; without that test a fresh count of 0 would
    // match.
    if (strikeCount == static_cast<float>(count) && strikeCount != 0) {
        count = 0;
        markExtraAttack();
        return;
    }
    count += 1;
}

void DoubleStrike::markExtraAttack() {
    // An attackSpeed of 1.5 puts the timer at 1.4.
    if (BaseBehaviour* unit = legionnaire.get())
        unit->time = unit->attackSpeed - 0.1f;
    extraAttackDue_ = true;
}

// Reading clears the flag, so one mark yields one blow.
bool DoubleStrike::takeExtraAttack() {
    const bool due = extraAttackDue_;
    extraAttackDue_ = false;
    return due;
}

}  // namespace kw
