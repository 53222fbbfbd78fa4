// Puts the build grid's slot colours back.
#include "match/reset_images.h"

#include "match/slot.h"
#include "platform/ui/image.h"

namespace kw {

// Gives every slot image of the build grid the first slot's colour, read afresh at each call.
void ResetImages::describe(TypeBuilder<ResetImages>& t) {
    t.field("Slots", &ResetImages::Slots)
        .field("startColor", &ResetImages::startColor)
        .operation("ChangeColorToStartColor", &ResetImages::ChangeColorToStartColor);
}

void ResetImages::start() {
    if (!Slots)
        Slots = gameObject().child(0);
}

void ResetImages::ChangeColorToStartColor() {
    // The fallback serves a call that comes before start has filled Slots.
    GameObject* holder = Slots ? Slots.get() : gameObject().child(0);
    if (!holder || holder->childCount() == 0)
        return;
    // If the first child has no Slot, the startColor already held is painted instead.
    if (const Slot* first = holder->child(0)->getComponent<Slot>())
        startColor = first->startColor;
    for (int i = 0; i < holder->childCount(); ++i)
        if (auto* image = holder->child(i)->getComponent<Image>())
            image->color = startColor;
}

}  // namespace kw
