// Hover colour and tower placement on a tile.
#include "match/tile_select.h"

#include "platform/core/engine.h"
#include "platform/ui/image.h"

namespace kw {

// Turns a tile red under the pointer and places one tower when the pointer is held there. The
// pointer handlers only record the hover and the colour; update does the placing.
void tileSelect::describe(TypeBuilder<tileSelect>& t) {
    t.field("turret", &tileSelect::turret)
        .field("enemy", &tileSelect::enemy)
        .field("hasTower", &tileSelect::hasTower)
        .field("startColor", &tileSelect::startColor)
        .field("image", &tileSelect::image);
}

void tileSelect::start() {
    if (!image)
        image = gameObject().getComponent<Image>();
    if (image)
        startColor = image->color;
}

void tileSelect::onPointerEnter(const PointerEvent&) {
    hovered_ = true;
    if (Image* i = image.get())
        i->color = {1.0f, 0.0f, 0.0f, 1.0f};
}

void tileSelect::onPointerExit(const PointerEvent&) {
    hovered_ = false;
    if (Image* i = image.get())
        i->color = startColor;
}

void tileSelect::update() {
    // The test is for a held pointer, not a new press, so dragging across several tiles can build
    // on each.
    if (!hovered_ || hasTower || !turret || !engine().input().pointerHeld())
        return;
    GameObject& tower =
        engine().instantiate(*turret, transform().position(), glm::quat(1, 0, 0, 0), &gameObject());
    tower.setName(turret->name());
    // Without this flag a held pointer would add another tower every frame.
    hasTower = true;
}

}  // namespace kw
