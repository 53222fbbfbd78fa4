// The persistent online state of the player: whether the match is online, and the relay to use.
#pragma once

#include <optional>
#include <string>
#include <utility>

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
    // The logged-in player, copied in by the main menu at login; empty while offline.
    std::string playerName;
    std::string playerID;
    // The opponent of the online match being set up or played, as the welcome names them.
    std::string opponentName;
    // The challenge this player was last invited to or sent.
    std::string challengeID;
    // The session that carries packets to the opponent; not owned, and empty until a session
    // is configured.
    RelaySender* relaySession = nullptr;
    // The back-end client of this run, not owned; empty while the game plays offline.
    BackendClient* backend = nullptr;

    static void describe(TypeBuilder<NetworkScript>& t) {
        t.field("multiplayer", &NetworkScript::multiplayer)
            .field("difficulty", &NetworkScript::difficulty)
            .field("opponentPeerID", &NetworkScript::opponentPeerID)
            .field("playerName", &NetworkScript::playerName)
            .field("playerID", &NetworkScript::playerID)
            .field("opponentName", &NetworkScript::opponentName)
            .field("challengeID", &NetworkScript::challengeID);
    }

    float Difficulty() const { return difficulty; }
    void Difficulty(float value) { difficulty = value; }
    const std::string& ChallengeID() const { return challengeID; }
    void ChallengeID(std::string value) { challengeID = std::move(value); }

    // Sends one packet to the opponent alone. Without a session or a known opponent nothing is
    // sent and a warning is logged: an empty target list would mean every peer to the relay.
    bool SendToOpponent(int opCode, const RelayRecord& data);
};

}  // namespace kw
