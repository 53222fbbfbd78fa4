// The build grid's slot: its highlight under a dragged card and its placed unit.
#include "match/slot.h"

#include "match/drag_handler.h"
#include "platform/ui/image.h"

namespace kw {

// Tints a slot while a dragged card is over it and restores its colour afterwards. start saves the
// image's colour in startColor, so it must run before the first tint, or the tint itself would be
// saved.
void Slot::describe(TypeBuilder<Slot>& t) {
    t.field("totalWorth", &Slot::totalWorth)
        .field("startColor", &Slot::startColor)
        .field("changeColor", &Slot::changeColor)
        .field("image", &Slot::image)
        .operation("ResetColor", &Slot::ResetColor);
}

void Slot::start() {
    if (!image)
        image = gameObject().getComponent<Image>();
    if (image)
        startColor = image->color;
}

GameObject* Slot::Item() const {
    return gameObject().childCount() > 0 ? gameObject().child(0) : nullptr;
}

void Slot::paint(glm::vec4 colour) {
    if (Image* i = image.get())
        i->color = colour;
}

void Slot::ResetColor() {
    paint(startColor);
}

void Slot::onPointerEnter(const PointerEvent&) {
    if (DragHandler::itemBeingDragged && !Item())
        paint(changeColor);
}

void Slot::onPointerExit(const PointerEvent&) {
    // Occupancy is not tested, so a slot filled during the drag still loses its tint. Once no drag
    // is running, ResetColor has to do it.
    if (DragHandler::itemBeingDragged)
        paint(startColor);
}

}  // namespace kw
