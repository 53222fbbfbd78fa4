// The rectangle of a widget: anchors in its parent's rectangle, corner offsets in pixels, a pivot.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/component_type.h"

namespace kw {

// Widgets are laid out on a 1920x1080 reference canvas, origin at the bottom left, y up; the
// renderer scales it to the screen and the window feeds pointer positions in it.
inline constexpr glm::vec2 kReferenceCanvasSize{1920.0f, 1080.0f};

// An axis-aligned rectangle in reference-canvas pixels. Contains its lower and left edges but
// not its upper and right ones, so two rectangles that share an edge never both hold a point.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
    bool operator==(const ScreenRect&) const = default;
};

inline constexpr ScreenRect kReferenceCanvasRect{{0.0f, 0.0f}, kReferenceCanvasSize};

// The rectangle's lower-left corner sits at the point `anchorMin` of the parent rectangle (0..1 on
// each axis) moved by `offsetMin`; the upper-right corner at `anchorMax` moved by `offsetMax`.
// Equal anchors give a fixed-size widget pinned to one point; anchors (0,0) and (1,1) with zero
// offsets, the default, fill the parent. The pivot (0..1 within the rectangle) is the point that
// the anchored and screen positions name.
//
// The parent rectangle is that of the nearest ancestor with a WidgetRect; an object between
// without one passes its parent's rectangle through. A root Canvas covers the whole reference
// canvas whatever its own WidgetRect says. Screen-space widgets are placed by this component
// alone: their Transform position is not used.
class WidgetRect : public Component {
public:
    glm::vec2 anchorMin{0.0f, 0.0f};
    glm::vec2 anchorMax{1.0f, 1.0f};
    glm::vec2 offsetMin{0.0f, 0.0f};
    glm::vec2 offsetMax{0.0f, 0.0f};
    glm::vec2 pivot{0.5f, 0.5f};

    static void describe(TypeBuilder<WidgetRect>& t) {
        t.field("anchorMin", &WidgetRect::anchorMin)
            .field("anchorMax", &WidgetRect::anchorMax)
            .field("offsetMin", &WidgetRect::offsetMin)
            .field("offsetMax", &WidgetRect::offsetMax)
            .field("pivot", &WidgetRect::pivot);
    }

    // This rectangle inside a given parent rectangle.
    ScreenRect rectIn(const ScreenRect& parent) const;
    // This rectangle on the reference canvas, through the parent chain.
    ScreenRect screenRect() const;
    glm::vec2 size() const { return screenRect().size(); }

    // The size beyond what the anchors span (the widget's size when both anchors are equal).
    glm::vec2 sizeDelta() const { return offsetMax - offsetMin; }
    // Changes the size around the pivot, keeping the anchored position.
    void setSizeDelta(glm::vec2 size);
    // The pivot's position relative to the anchors' point at the pivot.
    glm::vec2 anchoredPosition() const { return offsetMin + sizeDelta() * pivot; }
    void setAnchoredPosition(glm::vec2 position) { moveBy(position - anchoredPosition()); }
    // The pivot on the reference canvas; setting it moves the widget without resizing it.
    glm::vec2 screenPosition() const;
    void setScreenPosition(glm::vec2 position) { moveBy(position - screenPosition()); }
    // Moves both corners by `delta` pixels.
    void moveBy(glm::vec2 delta) {
        offsetMin += delta;
        offsetMax += delta;
    }
};

// The rectangle of any object on the reference canvas, by the rules above: its own WidgetRect in
// its parent's rectangle, or its parent's rectangle when it has none.
ScreenRect screenRectOf(const GameObject& object);

}  // namespace kw
