// A window's own show and hide controls, for buttons that close or open a panel of the menu.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On the window it switches. Hide can also hide the window's first children, so that a panel
// whose parts are shown one at a time (the armour tooltip and its seven armour panels) opens
// with none of them next time, while its own controls after them stay.
class WindowSwitch : public Component {
public:
    int hideFirstChildren = 0;

    static void describe(TypeBuilder<WindowSwitch>& t) {
        t.field("hideFirstChildren", &WindowSwitch::hideFirstChildren)
            .operation("Show", &WindowSwitch::Show)
            .operation("Hide", &WindowSwitch::Hide);
    }

    void Show();
    void Hide();
};

}  // namespace kw
