// A button: a tap on it runs its click listeners while it is interactable.
#pragma once

#include "platform/core/component_type.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_event.h"

namespace kw {

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    UiEvent<> onClick;

    static void describe(TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
    }

    // Its own flag, every widget group above, and an active and enabled component.
    bool isInteractable() const;

    PointerKinds pointerKindsHandled() const override { return pointerKinds({PointerKind::Click}); }
    void onPointerClick(const PointerEvent&) override;
};

}  // namespace kw
