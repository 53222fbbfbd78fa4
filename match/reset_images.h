// The build grid's slot markers, which show where a card may be placed while dragging.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On the build grid. Only the reset that a wave start calls is here; the markers are coloured
// by the placement code of the build grid.
class ResetImages : public Component {
public:
    static void describe(TypeBuilder<ResetImages>& t) {
        t.operation("ChangeColorToStartColor", &ResetImages::ChangeColorToStartColor);
    }

    // Puts every slot marker back to its first colour. Nothing colours them yet.
    void ChangeColorToStartColor() {}
};

}  // namespace kw
