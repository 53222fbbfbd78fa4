// The root of a widget tree, drawn over the scene and covering the reference canvas.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// Canvases draw in ascending `sortingOrder`; canvases of equal order draw in hierarchy order
// (later on top). Within a canvas, later objects in the hierarchy draw over earlier ones. A Canvas
// below another Canvas is only a marker: its widgets belong to the outer canvas and its sorting
// order is not used.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    static void describe(TypeBuilder<Canvas>& t) { t.field("sortingOrder", &Canvas::sortingOrder); }

    // No ancestor of this object carries a Canvas.
    bool isRoot() const;

    void awake() override;  // makes itself known to the pointer router
};

}  // namespace kw
