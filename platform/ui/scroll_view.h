// A scroll view: a content rectangle larger than its viewport, moved by dragging.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/component_type.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/widget_rect.h"

namespace kw {

// The position is normalised per axis: x 0 shows the content's left edge and 1 its right edge;
// y 0 shows its bottom and 1 its top (the default, the top of a list). The view owns the content's
// position: it places the content from the normalised position when it starts and after every
// late update, so rows added to the content keep the same part in view. A drag moves the content
// with the pointer on the enabled axes, stopping at the content's edges; on an axis where the
// content is no larger than the viewport, the content's top (or left) edge stays at the
// viewport's. Taps on rows still reach the rows' buttons: only drags are taken here.
class ScrollView : public Component, public PointerHandler {
public:
    Ref<WidgetRect> content;
    Ref<WidgetRect> viewport;  // none: this object's own rectangle
    bool horizontal = true;
    bool vertical = true;
    glm::vec2 normalizedPosition{0.0f, 1.0f};

    static void describe(TypeBuilder<ScrollView>& t) {
        t.field("content", &ScrollView::content)
            .field("viewport", &ScrollView::viewport)
            .field("horizontal", &ScrollView::horizontal)
            .field("vertical", &ScrollView::vertical)
            .field("normalizedPosition", &ScrollView::normalizedPosition);
    }

    void setNormalizedPosition(glm::vec2 position);
    void setHorizontalNormalizedPosition(float x) {
        setNormalizedPosition({x, normalizedPosition.y});
    }
    void setVerticalNormalizedPosition(float y) {
        setNormalizedPosition({normalizedPosition.x, y});
    }
    // Moves the content to the normalised position now.
    void place();

    void start() override { place(); }
    void lateUpdate() override { place(); }

    PointerKinds pointerKindsHandled() const override {
        return pointerKinds({PointerKind::BeginDrag, PointerKind::Drag, PointerKind::EndDrag});
    }
    void onDrag(const PointerEvent& e) override;

private:
    ScreenRect viewportRect() const;
};

}  // namespace kw
