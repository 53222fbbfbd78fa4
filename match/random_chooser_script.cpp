// Replacing a placeholder with one of its tier's units.
#include "match/random_chooser_script.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

void RandomChooserScript::describe(TypeBuilder<RandomChooserScript>& t) {
    t.field("tierUnits", &RandomChooserScript::tierUnits);
}

void RandomChooserScript::start() {
    Engine& e = engine();
    const int count = static_cast<int>(tierUnits.size());
    const int index = e.random().range(0, count);
    GameObject* chosen = index < count ? tierUnits[static_cast<size_t>(index)].get() : nullptr;
    if (!chosen) {
        // An empty list or a missing entry would leave nothing in the slot; keep the
        // placeholder so the player still sees what was bought.
        log::warning("{}: no unit to become (tierUnits has {} entries)", gameObject().path(),
                     count);
        return;
    }
    GameObject& copy = e.instantiate(*chosen, transform().position(), transform().rotation(),
                                     gameObject().parent());
    copy.setName(chosen->name());
    e.destroy(gameObject());
}

}  // namespace kw
