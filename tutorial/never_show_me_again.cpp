// The sign that shows once.
#include "tutorial/never_show_me_again.h"

#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

namespace kw {

void NeverShowMeAgain::describe(TypeBuilder<NeverShowMeAgain>&) {}

void NeverShowMeAgain::start() {
    if (engine().hasSettings() && engine().settings().getInt(kKey) == kNeverAgain)
        gameObject().setActive(false);
}

void NeverShowMeAgain::onDisable() {
    if (!engine().hasSettings())
        return;
    SettingsStore& store = engine().settings();
    // Every change is a file write; the mark is written once.
    if (store.getInt(kKey) != kNeverAgain)
        store.setInt(kKey, kNeverAgain);
}

}  // namespace kw
