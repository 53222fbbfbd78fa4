// Showing and hiding one window from its buttons.
#include "menus/window_switch.h"

#include "platform/core/game_object.h"

namespace kw {

void WindowSwitch::Show() {
    gameObject().setActive(true);
}

void WindowSwitch::Hide() {
    GameObject& self = gameObject();
    for (int i = 0; i < hideFirstChildren && i < self.childCount(); ++i)
        self.child(i)->setActive(false);
    self.setActive(false);
}

}  // namespace kw
