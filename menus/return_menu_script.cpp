// The back key of the match screen.
#include "menus/return_menu_script.h"

#include "menus/menu_button_actions.h"
#include "platform/core/engine.h"

namespace kw {

// Passes the back key on to the in-match menu: start looks up the handler by its full scene path,
// and update calls its Return, or does nothing when none was found.
void ReturnMenuScript::describe(TypeBuilder<ReturnMenuScript>& t) {
    t.field("returns", &ReturnMenuScript::returns);
}

void ReturnMenuScript::start() {
    GameObject* button = engine().find("/Main UI/ResourcePanel/SettingsButton");
    returns = button ? button->getComponent<MenuButtonActions>() : nullptr;
}

void ReturnMenuScript::update() {
    if (!engine().input().backPressed())
        return;
    if (MenuButtonActions* menu = returns.get())
        menu->Return();
}

}  // namespace kw
