// How the 1920x1080 reference canvas sits on a window of any size and aspect ratio.
#pragma once

#include <glm/vec2.hpp>

#include "platform/ui/widget_rect.h"

namespace kw {

// The canvas is scaled uniformly to the largest size that fits the window and centred, so the
// interface keeps its proportions; the scene is drawn over the whole window with the camera's
// view widened to match, so a point outside the canvas box still maps to the right ray.
//
// Window points are in window units with the origin at the top left, y down (as the window system
// reports them); canvas points have the origin at the bottom left, y up.
struct CanvasMapping {
    glm::vec2 window{kReferenceCanvasSize};
    glm::vec2 boxMin{0.0f};  // the canvas box in window units, from the bottom left
    glm::vec2 boxSize{kReferenceCanvasSize};
    float scale = 1.0f;  // window units per canvas pixel

    static CanvasMapping fit(glm::vec2 window, glm::vec2 canvas = kReferenceCanvasSize);

    glm::vec2 windowToCanvas(glm::vec2 windowPoint) const;
    // The canvas point in window units from the bottom left (as drawing wants it).
    glm::vec2 canvasToWindowBottomUp(glm::vec2 canvasPoint) const;
    // The scale from the canvas box's clip space to the window's: the camera's projection is
    // multiplied by this so that the box shows exactly what the reference screen shows.
    glm::vec2 clipScale() const { return boxSize / window; }
    // The window's extent in canvas pixels, the canvas box being 0..1920 x 0..1080 inside it.
    ScreenRect windowInCanvas() const;
};

}  // namespace kw
