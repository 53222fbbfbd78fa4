// A button: a tap on it runs its click listeners while it is interactable.
#pragma once

#include <utility>

#include "platform/core/component_type.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_event.h"

namespace kw {

// How the interface draws a button that is not interactable. Most such buttons cannot be used
// now (a price the player cannot pay, a locked choice) and are dimmed; in a pair of exclusive
// choices (music on and off, tabs) the one not interactable is the one chosen, and is marked.
enum class ButtonOffLook {
    Dimmed,
    Chosen,
};

template <>
struct EnumNames<ButtonOffLook> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, ButtonOffLook> names[] = {
        {"Dimmed", ButtonOffLook::Dimmed},
        {"Chosen", ButtonOffLook::Chosen},
    };
};

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    ButtonOffLook offLook = ButtonOffLook::Dimmed;
    UiEvent<> onClick;
    // A tap while the button's own flag is off (and nothing above blocks it): the listeners tell
    // the player why the button does nothing.
    UiEvent<> onRefused;

    static void describe(TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable)
            .field("offLook", &Button::offLook)
            .field("onClick", &Button::onClick)
            .field("onRefused", &Button::onRefused);
    }

    // Its own flag, every widget group above, and an active and enabled component.
    bool isInteractable() const;

    PointerKinds pointerKindsHandled() const override { return pointerKinds({PointerKind::Click}); }
    void onPointerClick(const PointerEvent&) override;
};

}  // namespace kw
