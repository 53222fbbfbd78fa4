// The mercenary panel: the kinds on offer, the player's queued sends and the counts for the
// opponent.
#pragma once

#include <vector>

#include "platform/core/component_type.h"

namespace kw {

// On the object tagged "sendOverlay". Holds the lists the match flow empties at a wave start;
// buying mercenaries and their affordable marks come with the panel itself.
class SendList : public Component {
public:
    // One object template per mercenary kind, in the order of the packet's keys 1 to 12.
    std::vector<Ref<GameObject>> sendList;
    // Single-player: the player's own mercenaries for the next wave, one entry per mercenary.
    std::vector<Ref<GameObject>> toSend;
    // Online: how many of each kind the player bought for the opponent's next wave.
    std::vector<int> multiplayerSends = std::vector<int>(12, 0);

    static void describe(TypeBuilder<SendList>& t) {
        t.field("sendList", &SendList::sendList)
            .field("toSend", &SendList::toSend)
            .field("multiplayerSends", &SendList::multiplayerSends)
            .operation("UpdateCanAffordSend", &SendList::UpdateCanAffordSend);
    }

    // Refreshes each mercenary button's affordable mark from the player's ore. No buttons
    // exist yet, so there is nothing to mark.
    void UpdateCanAffordSend() {}
};

}  // namespace kw
