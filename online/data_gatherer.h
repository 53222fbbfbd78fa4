// The link between the two lanes of an online match: the opponent's ready packet, state and
// mercenaries as the match flow reads them.
#pragma once

#include <vector>

#include "common/relay_record.h"
#include "platform/core/component_type.h"

namespace kw {

class GameFlowScript;
class NetworkScript;
class ResourceHandler;
class SendList;

// On "NetworkManager". This holds the part the match flow reads (the ready flag, whether a state
// packet has arrived, the opponent's mercenaries) and the handlers of the ready and mercenary
// packets; the lane-state exchange and the end of an online match are built on top of it.
class DataGatherer : public Component {
public:
    Ref<ResourceHandler> bank;
    Ref<GameFlowScript> gameFlow;
    Ref<GameObject> mainUI;
    Ref<NetworkScript> network;
    Ref<SendList> sendOverlay;
    bool packetReceived = false;
    bool ready = false;
    // Set by the in-match menu's surrender: the next state tick reports the match lost.
    bool surrendered = false;
    std::vector<Ref<GameObject>> sendList;

    static void describe(TypeBuilder<DataGatherer>& t);

    bool Ready() const { return ready; }
    void Ready(bool value) { ready = value; }

    // Called by the match flow when the match scene starts, online or not: ends the routines of
    // an earlier match and looks up this match's objects.
    void LoadMultiplayer();
    // Op 4: the opponent is ready when string key 1 reads "ready".
    void PlayerReady(const RelayRecord& packet);
    // Op 3: int key k (1 to 12) holds how many of mercenary kind k - 1 the opponent sent; the
    // list is rebuilt from each packet.
    void updateSendList(const RelayRecord& packet);
};

}  // namespace kw
