// Rectangle arithmetic of widgets through the parent chain.
#include "platform/ui/widget_rect.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace kw {

// Resolves a widget's rectangle by climbing recursively to a root canvas or a parentless object,
// then applying the anchors and offsets of each WidgetRect on the way back down, with nothing
// cached between calls.
ScreenRect WidgetRect::rectIn(const ScreenRect& parent) const {
    glm::vec2 size = parent.size();
    return {parent.min + size * anchorMin + offsetMin, parent.min + size * anchorMax + offsetMax};
}

ScreenRect WidgetRect::screenRect() const {
    return screenRectOf(gameObject());
}

void WidgetRect::setSizeDelta(glm::vec2 size) {
    // Read before either offset is written, because it derives from both; on one axis, pivot 0.5,
    // position 100 and size 40 give offsets 80 and 120.
    glm::vec2 position = anchoredPosition();
    offsetMin = position - size * pivot;
    offsetMax = position + size * (glm::vec2(1.0f) - pivot);
}

glm::vec2 WidgetRect::screenPosition() const {
    ScreenRect r = screenRect();
    return r.min + r.size() * pivot;
}

ScreenRect screenRectOf(const GameObject& object) {
    if (const Canvas* canvas = object.getComponent<Canvas>(); canvas && canvas->isRoot())
        return kReferenceCanvasRect;
    GameObject* parent = object.parent();
    ScreenRect outer = parent ? screenRectOf(*parent) : kReferenceCanvasRect;
    if (const WidgetRect* rect = object.getComponent<WidgetRect>())
        return rect->rectIn(outer);
    return outer;
}

}  // namespace kw
