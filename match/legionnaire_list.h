// The build overlay's unit roster: the six unit cards and whether each can be afforded.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On the object tagged "buildOverlay". Only the entry point that the ledger and the match flow
// call is here; the cards, their prices and their marks come with the roster itself.
class LegionnaireList : public Component {
public:
    static void describe(TypeBuilder<LegionnaireList>& t) {
        t.operation("UpdateCanAfford", &LegionnaireList::UpdateCanAfford);
    }

    // Refreshes each card's affordable mark from the player's gold. No cards exist yet, so
    // there is nothing to mark.
    void UpdateCanAfford() {}
};

}  // namespace kw
