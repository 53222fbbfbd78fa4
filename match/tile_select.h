// One tile of the mouse-driven tile grid: lit under the pointer, and a tower placed by a press.
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace kw {

class Image;

// The tile's colour is that of its image. While the pointer is over the tile it is red, and
// while the primary pointer is held there a tile without a tower gets a copy of `turret` as its
// child. The pointer layer knows one button only, so the enemy that a second button would place
// is kept as a field for content but never placed.
class tileSelect : public Component, public PointerHandler {
public:
    Ref<GameObject> turret;  // object templates
    Ref<GameObject> enemy;
    bool hasTower = false;
    glm::vec4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Ref<Image> image;

    static void describe(TypeBuilder<tileSelect>& t);

    void start() override;
    void update() override;

    PointerKinds pointerKindsHandled() const override {
        return pointerKinds({PointerKind::Enter, PointerKind::Exit});
    }
    void onPointerEnter(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;

private:
    bool hovered_ = false;
};

}  // namespace kw
