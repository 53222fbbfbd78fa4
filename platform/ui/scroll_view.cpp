// Placing and dragging the content of scroll views.
#include "platform/ui/scroll_view.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace kw {

ScreenRect ScrollView::viewportRect() const {
    const WidgetRect* v = viewport.get();
    return v ? v->screenRect() : screenRectOf(gameObject());
}

void ScrollView::setNormalizedPosition(glm::vec2 position) {
    normalizedPosition = glm::clamp(position, glm::vec2(0.0f), glm::vec2(1.0f));
    place();
}

void ScrollView::place() {
    WidgetRect* c = content.get();
    if (!c)
        return;
    ScreenRect view = viewportRect();
    ScreenRect rect = c->screenRect();
    // The part of the content hidden outside the viewport, per axis (negative when it is smaller).
    glm::vec2 hidden = rect.size() - view.size();
    glm::vec2 wanted = rect.min;
    if (hidden.x > 0)
        wanted.x = view.min.x - hidden.x * normalizedPosition.x;
    else
        wanted.x = view.min.x;
    if (hidden.y > 0)
        wanted.y = view.min.y - hidden.y * normalizedPosition.y;
    else
        wanted.y = view.max.y - rect.size().y;
    c->moveBy(wanted - rect.min);
}

void ScrollView::onDrag(const PointerEvent& e) {
    WidgetRect* c = content.get();
    if (!c)
        return;
    glm::vec2 hidden = c->screenRect().size() - viewportRect().size();
    glm::vec2 p = normalizedPosition;
    // Content that follows the pointer up shows what lies below it: the position goes down.
    if (horizontal && hidden.x > 0)
        p.x -= e.delta.x / hidden.x;
    if (vertical && hidden.y > 0)
        p.y -= e.delta.y / hidden.y;
    setNormalizedPosition(p);
}

}  // namespace kw
