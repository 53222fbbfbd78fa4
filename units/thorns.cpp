// Returned damage, bounded to one return per hit.
#include "units/thorns.h"

#include "units/base_behaviour.h"

namespace kw {

namespace {
// Set while a return is being dealt. Everything runs on the main thread, and a return lands
// within the call that makes it, so a flag is all it takes to keep returns from answering
// returns (and the whole chain, whichever units it passes, to one return).
bool returning = false;
}  // namespace

void Thorns::describe(TypeBuilder<Thorns>& t) {
    describeAbility(t);
    t.field("legionnaire", &Thorns::legionnaire)
        .field("returnPercentage", &Thorns::returnPercentage)
        .field("returnValue", &Thorns::returnValue);
}

void Thorns::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void Thorns::ReturnDamage(float damage, BaseBehaviour* attacker) {
    if (!attacker || returning)
        return;
    returning = true;
    struct Reset {
        ~Reset() { returning = false; }
    } reset;
    attacker->OnDamage(DamageType::Chaos, returnPercentage * damage + returnValue, &gameObject());
}

}  // namespace kw
