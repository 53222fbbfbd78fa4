// One choice of a few for a settings key.
#include "menus/setting_choice.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"

namespace kw {

// Ties a row of buttons to one whole number in the settings. At start the stored number is read
// and shown; Choose checks a new number against the row, stores it and redraws. The buttons are
// counted afresh on each call, so the accepted range follows the row's children.
void SettingChoice::describe(TypeBuilder<SettingChoice>& t) {
    t.field("key", &SettingChoice::key)
        .field("first", &SettingChoice::first)
        .field("fallback", &SettingChoice::fallback)
        .operation("Choose", &SettingChoice::Choose)
        .operation("Value", &SettingChoice::Value);
}

int SettingChoice::choices() const {
    int n = 0;
    for (int i = 0; i < gameObject().childCount(); ++i)
        if (gameObject().child(i)->getComponent<Button>())
            ++n;
    return n;
}

// The index drops only at children with a Button, so labels are skipped: in label, button, button,
// index 1 gives the third child.
Button* SettingChoice::choice(int index) const {
    for (int i = 0; i < gameObject().childCount(); ++i)
        if (auto* button = gameObject().child(i)->getComponent<Button>(); button && index-- == 0)
            return button;
    return nullptr;
}

int SettingChoice::Value() const {
    const int stored = engine().hasSettings() && !key.empty()
                           ? engine().settings().getInt(key, fallback)
                           : fallback;
    // With first 1 and three buttons, 1 to 3 pass while 0 and 4 give the fallback, which is not
    // itself checked.
    return stored >= first && stored < first + choices() ? stored : fallback;
}

void SettingChoice::start() {
    show(Value());
}

void SettingChoice::show(int value) {
    for (int i = 0, n = choices(); i < n; ++i)
        if (Button* button = choice(i))
            button->interactable = first + i != value;
}

void SettingChoice::Choose(int value) {
    if (value < first || value >= first + choices()) {
        log::warning("{}: no choice stands for {}", key, value);
        return;
    }
    // Without settings or a key the row still redraws, but Value keeps returning the fallback.
    if (engine().hasSettings() && !key.empty())
        engine().settings().setInt(key, value);
    show(value);
}

}  // namespace kw
