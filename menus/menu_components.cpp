// The menus subsystem's component classes.
#include "menus/menu_components.h"

#include "menus/menu_button_actions.h"
#include "menus/text_animation.h"
#include "menus/transition_handler.h"

namespace kw {

void registerMenuComponents(TypeRegistry& types) {
    if (types.find("TextAnimation"))
        return;
    types.add<TextAnimation>("TextAnimation");
    types.add<TransitionHandler>("TransitionHandler");
    types.add<MenuButtonActions>("MenuButtonActions");
}

}  // namespace kw
