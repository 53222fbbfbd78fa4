// The selection and info panel: the unit or card the player tapped, and its tooltips.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On "ClickHandler". Only the calls that stop tooltips are here; selection, the panel and the
// tooltips themselves come with the panel.
class ClickHandler : public Component {
public:
    static void describe(TypeBuilder<ClickHandler>& t) {
        t.operation("StopCurrentToolTip", &ClickHandler::StopCurrentToolTip)
            .operation("StopDisplayTooltip", &ClickHandler::StopDisplayTooltip);
    }

    // Both hide a tooltip that is showing; none can show yet, so there is nothing to hide.
    void StopCurrentToolTip() {}
    void StopDisplayTooltip() {}
};

}  // namespace kw
