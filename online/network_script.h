// The persistent online state of the player: whether the match is online, and the relay to use.
#pragma once

#include <optional>

#include "online/relay_sender.h"
#include "platform/core/component_type.h"

namespace kw {

class BackendClient;

// Lives on "NetworkManager", which survives scene loads. Only what the match flow reads is here;
// logging in, matchmaking and the session's callbacks belong to the online code that owns them.
class NetworkScript : public Component {
public:
    bool multiplayer = false;
    float difficulty = 1.0f;
    std::optional<int> opponentPeerID;
    // The session that carries packets to the opponent; not owned, and empty until a session
    // is configured.
    RelaySender* relaySession = nullptr;
    // The back-end client of this run, not owned; empty while the game plays offline.
    BackendClient* backend = nullptr;

    static void describe(TypeBuilder<NetworkScript>& t) {
        t.field("multiplayer", &NetworkScript::multiplayer)
            .field("difficulty", &NetworkScript::difficulty)
            .field("opponentPeerID", &NetworkScript::opponentPeerID);
    }

    float Difficulty() const { return difficulty; }
    void Difficulty(float value) { difficulty = value; }

    // Sends one packet to the opponent alone. Without a session or a known opponent nothing is
    // sent and a warning is logged: an empty target list would mean every peer to the relay.
    bool SendToOpponent(int opCode, const RelayRecord& data);
};

}  // namespace kw
