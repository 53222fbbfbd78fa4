// The persistent online state of the player: the relay session of an online match and its
// packets, the player's identity and ratings, and the uploads of results.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "common/relay_record.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/component_type.h"

namespace kw {

class ChatHandler;
class DataGatherer;
class GameFlowScript;
class UI;

// Op codes of the packets between the two players.
inline constexpr int kOpChat = 1;
inline constexpr int kOpLaneState = 2;
inline constexpr int kOpMercenaries = 3;
inline constexpr int kOpReady = 4;

// On "NetworkManager", which survives scene loads. One object carries one relay session:
//
//   no session -> match found (SetSession: sessionStarted) -> connected -> ready (OnRTReady:
//   multiplayer, the match scene activates) -> finished (DataGatherer.GameOver: matchFinished)
//
// sessionStarted is never cleared, so leaving an online match destroys this object and the
// start scene makes a fresh one. Every callback of the session and of the back-end runs on the
// main loop: the relay session component delivers its events in its update, the back-end
// service in the frame's input phase.
class NetworkScript : public Component {
public:
    // The settings' "matchRecorded": an online match began and its result has not gone up yet
    // (unrecorded), or it has (recorded).
    static constexpr int kMatchUnrecorded = 2;
    static constexpr int kMatchRecorded = 1;

    // Rating points of an online win.
    int multiplayerWinRating = 5;
    bool multiplayer = false;
    std::optional<int> myPeerID;
    std::optional<int> opponentPeerID;
    // Not used: the surrender flag lives in DataGatherer.
    bool surrendered = false;
    std::string playerName;
    std::string opponentName;
    Ref<GameObject> leaderBoard;
    std::string matchID;
    std::string playerID;
    bool sessionStarted = false;
    bool matchFinished = false;
    bool challengeStarted = false;
    float difficulty = 1.0f;
    Ref<GameFlowScript> gameFlow;
    // The player's online ratings per difficulty, read at login by the main menu. They live
    // here because this object outlives the menu, so the match scene still finds them.
    int myNormalRating = 0;
    int myHardRating = 0;
    int myImpossibleRating = 0;
    // The challenge this player was last invited to or sent.
    std::string challengeID;
    Ref<UI> ui;
    Ref<DataGatherer> dataGatherer;
    Ref<RelaySessionComponent> relaySession;
    // The back-end client of this run, not owned: taken from the engine's back-end service when
    // the component wakes; empty while the game plays offline.
    BackendClient* backend = nullptr;

    static void describe(TypeBuilder<NetworkScript>& t);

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
    RelaySessionComponent* RelaySession() const { return relaySession.get(); }

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Match found: takes the relay's address and the two seats, and connects. A second message
    // on the same object is ignored.
    void SetSession(const MatchFoundMessage& message);
    // A challenge this player is in has started: both players search in the challenge's
    // private group, so the back-end pairs them with each other.
    void ChallengeSession(const ChallengeStartedMessage& message);
    void OnPlayerConnected(int peerId);
    // The opponent left the relay: a match still running is won.
    void OnPlayerDisconnected(int peerId);
    // Both players are seated: the match is on and the preloaded match scene activates. False
    // means this side's own connection to the relay is gone.
    void OnRTReady(bool isReady);
    // Lane state, mercenaries and ready go to the DataGatherer; chat is handed over by the
    // session's dispatch. Only packets the relay stamped with the opponent's seat count.
    void OnPacketRecieved(const RelayPacket& packet);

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

private:
    // The session's packet callback: the packet handlers here, then chat to the chat window.
    void dispatch(const RelayPacket& packet);
    void subscribe();
    void unsubscribe();

    Ref<ChatHandler> chat_;
    BackendClient* subscribedTo_ = nullptr;
    BackendClient::HandlerId matchFoundHandler_ = 0;
    BackendClient::HandlerId challengeStartedHandler_ = 0;
};

}  // namespace kw
