// A unit card dragged from the build overlay onto the grid.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On each unit card. Only the call that the end of a build phase makes is here; dragging and
// placing come with the build grid.
class DragHandler : public Component {
public:
    static void describe(TypeBuilder<DragHandler>& t) {
        t.operation("PrematureOnEnd", &DragHandler::PrematureOnEnd);
    }

    // Ends a drag that the build phase cut short; the card snaps back. Nothing is dragged yet.
    void PrematureOnEnd() {}
};

}  // namespace kw
