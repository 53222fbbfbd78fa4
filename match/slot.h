// One slot of the build grid: the legionnaire placed on it and the gold paid for it.
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace kw {

class Image;

// A placed legionnaire is the slot's child, so the slot knows its unit without a field of its
// own. The slot lights up while a card is dragged over it and it is free.
class Slot : public Component, public PointerHandler {
public:
    int totalWorth = 0;  // price plus every upgrade paid for the unit on it; 0 when empty
    glm::vec4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 changeColor{0.2f, 0.2f, 0.2f, 0.8f};
    Ref<Image> image;

    static void describe(TypeBuilder<Slot>& t);

    void start() override;

    // The placed unit: the slot's first child, or none.
    GameObject* Item() const;
    void ResetColor();

    PointerKinds pointerKindsHandled() const override {
        return pointerKinds({PointerKind::Enter, PointerKind::Exit});
    }
    void onPointerEnter(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;

private:
    void paint(glm::vec4 colour);
};

}  // namespace kw
