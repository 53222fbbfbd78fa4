// Splitting a dying unit.
#include "units/split_on_death.h"

#include "common/unit_roles.h"
#include "match/resource_handler.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "units/base_behaviour.h"

namespace kw {

// Replaces a dying unit with copies of a template: awake caches the unit's own behaviour, and
// OnDeathSplit later reads it to reach the ledger. OnDeathSplit must run while the dying object
// still exists, since it supplies the position and possibly the parent.
void SplitOnDeath::describe(TypeBuilder<SplitOnDeath>& t) {
    describeAbility(t);
    t.field("legionnaire", &SplitOnDeath::legionnaire)
        .field("amountOfSpawns", &SplitOnDeath::amountOfSpawns)
        .field("splitInto", &SplitOnDeath::splitInto)
        .operation("OnDeathSplit", &SplitOnDeath::OnDeathSplit);
}

void SplitOnDeath::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

int SplitOnDeath::OnDeathSplit() {
    const GameObject* original = splitInto.get();
    if (!original) {
        log::warning("{}: SplitOnDeath has no template to split into", gameObject().path());
        return 0;
    }
    Engine& e = engine();
    const glm::vec3 at = transform().position();
    // Only minions that outlive the dying object are counted: one removed with it a second
    // later would never die and lower the count again.
    GameObject* alive = original->compareTag(kMinionTag) ? e.find("MinionsAlive") : nullptr;
    GameObject* parent = alive ? alive : &gameObject();
    int made = 0;
    for (int i = 0; i < amountOfSpawns; ++i) {
        // Offsets start at +2 and step by -2, so the default three copies land at x +2, 0 and -2.
        const float dx = 2.0f - 2.0f * static_cast<float>(i);
        e.instantiate(*original, at + glm::vec3(dx, 0, 0), glm::quat(1, 0, 0, 0), parent);
        ++made;
    }
    // Only copies placed under "MinionsAlive" reach the ledger. With amountOfSpawns at zero or
    // below, the loop makes nothing and the count stays untouched.
    if (alive && made > 0)
        if (const BaseBehaviour* unit = legionnaire.get())
            if (ResourceHandler* ledger = unit->bank.get())
                ledger->UpdateMinionsLeft(made);
    return made;
}

}  // namespace kw
