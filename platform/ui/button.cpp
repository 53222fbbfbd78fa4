// Taps on buttons.
#include "platform/ui/button.h"

#include "platform/core/game_object.h"
#include "platform/ui/widget_group.h"

namespace kw {

bool Button::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

void Button::onPointerClick(const PointerEvent&) {
    // Calling isInteractable() here would merge the button's own flag with the other two
    // conditions, and a blocked tap, which runs no listeners, would look like a refused one.
    if (!isActiveAndEnabled() || !groupStateOf(gameObject()).interactable)
        return;
    if (interactable)
        onClick.invoke();
    else
        onRefused.invoke();
}

}  // namespace kw
