// The persistent online state of the player: whether the match is online, the relay to use, the
// player's ratings and the score uploads.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "online/relay_sender.h"
#include "platform/core/component_type.h"

namespace kw {

class BackendClient;

// Lives on "NetworkManager", which survives scene loads. What the match flow reads is here, with
// the ratings and the uploads of results; logging in, matchmaking and the session's callbacks
// belong to the online code that owns them.
class NetworkScript : public Component {
public:
    // Rating points of an online win.
    int multiplayerWinRating = 5;
    bool multiplayer = false;
    float difficulty = 1.0f;
    // The player's online ratings per difficulty, read at login by the main menu. They live
    // here because this object outlives the menu, so the match scene still finds them.
    int myNormalRating = 0;
    int myHardRating = 0;
    int myImpossibleRating = 0;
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
        t.field("multiplayerWinRating", &NetworkScript::multiplayerWinRating)
            .field("multiplayer", &NetworkScript::multiplayer)
            .field("difficulty", &NetworkScript::difficulty)
            .field("myNormalRating", &NetworkScript::myNormalRating)
            .field("myHardRating", &NetworkScript::myHardRating)
            .field("myImpossibleRating", &NetworkScript::myImpossibleRating)
            .field("opponentPeerID", &NetworkScript::opponentPeerID)
            .field("playerName", &NetworkScript::playerName)
            .field("playerID", &NetworkScript::playerID)
            .field("opponentName", &NetworkScript::opponentName)
            .field("challengeID", &NetworkScript::challengeID)
            .operation("SaveSingleplayerScore", &NetworkScript::SaveSingleplayerScore)
            .operation("SaveMultiplayerScore", &NetworkScript::SaveMultiplayerScore);
    }

    float Difficulty() const { return difficulty; }
    void Difficulty(float value) { difficulty = value; }
    const std::string& ChallengeID() const { return challengeID; }
    void ChallengeID(std::string value) { challengeID = std::move(value); }
    int MyNormalRating() const { return myNormalRating; }
    void MyNormalRating(int value) { myNormalRating = value; }
    int MyHardRating() const { return myHardRating; }
    void MyHardRating(int value) { myHardRating = value; }
    int MyImpossibleRating() const { return myImpossibleRating; }
    void MyImpossibleRating(int value) { myImpossibleRating = value; }

    // A single-player wave is believable only after more than the least game time in which it
    // can be reached: each wave before it lasts at least 10 s plus 1.75 s per wave played.
    bool GameTimeChecksOut(float time, int level) const;
    // Uploads the pending best (a wave above 0) of each difficulty that passes
    // GameTimeChecksOut, then clears every pending best, uploaded or not.
    void SaveSingleplayerScore();
    // Records the result of the online match at the current difficulty, once per match.
    void SaveMultiplayerScore(bool won);
    // Sends the rating change of one result when a started match is still unrecorded
    // ("matchRecorded" 2), and marks it recorded. A loss never takes the rating below 0.
    void UploadScore(bool won, int score, const std::string& eventKey,
                     const std::string& eventAttribute);

    // Sends one packet to the opponent alone. Without a session or a known opponent nothing is
    // sent and a warning is logged: an empty target list would mean every peer to the relay.
    bool SendToOpponent(int opCode, const RelayRecord& data);
};

}  // namespace kw
