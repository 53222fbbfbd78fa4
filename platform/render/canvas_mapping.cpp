// Placing the reference canvas on the window and mapping points both ways.
#include "platform/render/canvas_mapping.h"

#include <algorithm>

namespace kw {

// Fits the canvas to the tighter axis and centres it; the conversions then apply or undo that
// scale and margin. A 2400x1080 window gives scale 1 and boxMin.x 240.
CanvasMapping CanvasMapping::fit(glm::vec2 window, glm::vec2 canvas) {
    CanvasMapping m;
    // At least 1, because a zero window would give a zero scale to divide by.
    m.window = glm::max(window, glm::vec2(1.0f));
    m.scale = std::min(m.window.x / canvas.x, m.window.y / canvas.y);
    m.boxSize = canvas * m.scale;
    m.boxMin = (m.window - m.boxSize) * 0.5f;
    return m;
}

glm::vec2 CanvasMapping::windowToCanvas(glm::vec2 p) const {
    glm::vec2 bottomUp{p.x, window.y - p.y};
    return (bottomUp - boxMin) / scale;
}

glm::vec2 CanvasMapping::canvasToWindowBottomUp(glm::vec2 p) const {
    return boxMin + p * scale;
}

ScreenRect CanvasMapping::windowInCanvas() const {
    return {-boxMin / scale, (window - boxMin) / scale};
}

}  // namespace kw
