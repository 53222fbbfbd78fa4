// The relay session of an online match, its packets, and the uploads of single-player bests and
// online results.
#include "online/network_script.h"

#include "common/difficulty.h"
#include "match/game_flow_script.h"
#include "menus/ui.h"
#include "online/chat_handler.h"
#include "online/data_gatherer.h"
#include "platform/backend/backend_service.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"

namespace kw {

namespace {

// One difficulty's single-player board, which is also its upload's event key and attribute,
// and the settings keys of the best waiting for upload.
struct PendingBest {
    const char* board;
    const char* waveKey;   // best wave since the last upload; 0 = none
    const char* timerKey;  // game time of the match that set it
    const char* logName;
};
constexpr PendingBest kPendingBests[] = {
    {"SINGLE_NORMAL", "Normal", "NormalTimer", "normal"},
    {"SINGLE_HARD", "Hard", "HardTimer", "hard"},
    {"SINGLE_IMPOSSIBLE", "Impossible", "ImpossibleTimer", "impossible"},
};

// A challenge is always played as a match of the "hardmatch" code, in the challenge's group; the
// back-end boards it at the challenge's own difficulty.
constexpr const char* kChallengeMatchCode = "hardmatch";
constexpr int64_t kChallengeMatchSkill = 2;

}  // namespace

void NetworkScript::describe(TypeBuilder<NetworkScript>& t) {
    t.field("multiplayerWinRating", &NetworkScript::multiplayerWinRating)
        .field("multiplayer", &NetworkScript::multiplayer)
        .field("myPeerID", &NetworkScript::myPeerID)
        .field("opponentPeerID", &NetworkScript::opponentPeerID)
        .field("surrendered", &NetworkScript::surrendered)
        .field("playerName", &NetworkScript::playerName)
        .field("opponentName", &NetworkScript::opponentName)
        .field("leaderBoard", &NetworkScript::leaderBoard)
        .field("matchID", &NetworkScript::matchID)
        .field("playerID", &NetworkScript::playerID)
        .field("sessionStarted", &NetworkScript::sessionStarted)
        .field("matchFinished", &NetworkScript::matchFinished)
        .field("challengeStarted", &NetworkScript::challengeStarted)
        .field("difficulty", &NetworkScript::difficulty)
        .field("gameFlow", &NetworkScript::gameFlow)
        .field("myNormalRating", &NetworkScript::myNormalRating)
        .field("myHardRating", &NetworkScript::myHardRating)
        .field("myImpossibleRating", &NetworkScript::myImpossibleRating)
        .field("challengeID", &NetworkScript::challengeID)
        .field("ui", &NetworkScript::ui)
        .field("dataGatherer", &NetworkScript::dataGatherer)
        .field("relaySession", &NetworkScript::relaySession)
        .operation("OnPlayerConnected", &NetworkScript::OnPlayerConnected)
        .operation("OnPlayerDisconnected", &NetworkScript::OnPlayerDisconnected)
        .operation("OnRTReady", &NetworkScript::OnRTReady)
        .operation("GameTimeChecksOut", &NetworkScript::GameTimeChecksOut)
        .operation("SaveSingleplayerScore", &NetworkScript::SaveSingleplayerScore)
        .operation("SaveMultiplayerScore", &NetworkScript::SaveMultiplayerScore)
        .operation("UploadScore", &NetworkScript::UploadScore);
}

void NetworkScript::awake() {
    if (!backend)
        backend = BackendService::of(engine());
}

void NetworkScript::start() {
    relaySession = gameObject().getComponent<RelaySessionComponent>();
    dataGatherer = gameObject().getComponent<DataGatherer>();
    ui = componentOf<UI>(engine().find("StartGameMenu"));
    subscribe();
    challengeStarted = false;
}

void NetworkScript::onDestroy() {
    unsubscribe();
}

void NetworkScript::subscribe() {
    if (!backend || subscribedTo_)
        return;
    Ref<NetworkScript> self(this);
    subscribedTo_ = backend;
    matchFoundHandler_ = backend->onMatchFound([self](const MatchFoundMessage& m) {
        if (NetworkScript* n = self.get())
            n->SetSession(m);
    });
    challengeStartedHandler_ =
        backend->onChallengeStarted([self](const ChallengeStartedMessage& m) {
            if (NetworkScript* n = self.get())
                n->ChallengeSession(m);
        });
}

void NetworkScript::unsubscribe() {
    if (BackendClient* b = subscribedTo_) {
        b->removeHandler(matchFoundHandler_);
        b->removeHandler(challengeStartedHandler_);
    }
    subscribedTo_ = nullptr;
}

// ---- the session ----------------------------------------------------------------------------

void NetworkScript::SetSession(const MatchFoundMessage& message) {
    if (sessionStarted) {
        log::info("match found again for an object that already has a session: ignored");
        return;
    }
    sessionStarted = true;
    matchID = message.matchId;
    for (const MatchParticipant& p : message.participants) {
        // The seat is the player's own when the back-end's id is the logged-in player's. The
        // display name decides only when no id is known: two accounts may share a display name.
        const bool mine = playerID.empty() ? p.displayName == playerName : p.id == playerID;
        if (mine) {
            myPeerID = p.peerId;
        } else {
            opponentName = p.displayName;
            opponentPeerID = p.peerId;
        }
    }
    RelaySessionComponent* session = relaySession.get();
    if (!session) {
        log::error("match found but \"NetworkManager\" has no relay session component");
        return;
    }
    RelayConnectionRecord record{message.host, message.port, message.accessToken};
    Ref<NetworkScript> self(this);
    RelayCallbacks callbacks;
    callbacks.playerConnected = [self](int peer) {
        if (NetworkScript* n = self.get())
            n->OnPlayerConnected(peer);
    };
    callbacks.playerDisconnected = [self](int peer) {
        if (NetworkScript* n = self.get())
            n->OnPlayerDisconnected(peer);
    };
    callbacks.ready = [self](bool isReady) {
        if (NetworkScript* n = self.get())
            n->OnRTReady(isReady);
    };
    callbacks.packet = [self](const RelayPacket& packet) {
        if (NetworkScript* n = self.get())
            n->dispatch(packet);
    };
    session->configure(record, std::move(callbacks));
    session->connect();
}

void NetworkScript::ChallengeSession(const ChallengeStartedMessage& message) {
    if (challengeStarted)
        return;
    log::info("Challenge initiate");
    challengeStarted = true;
    // The message names the challenge that started: a player who sent a second invitation
    // before the first was accepted searches the group of the one that was.
    if (!message.challengeId.empty())
        challengeID = message.challengeId;
    if (!backend)
        return;
    MatchmakingRequest request;
    request.matchGroup = challengeID;
    request.matchShortCode = kChallengeMatchCode;
    request.skill = kChallengeMatchSkill;
    Ref<UI> menu = ui;
    backend->matchmaking(request, [menu](const BackendResponse& answer) {
        if (!answer.hasErrors())
            return;
        log::warning("challenge matchmaking: {}", answer.errorsText);
        if (UI* u = menu.get())
            u->MessageWindow("Problem starting match, please try again.");
    });
}

void NetworkScript::OnPlayerConnected(int) {}

void NetworkScript::OnPlayerDisconnected(int) {
    log::info("player disconnected");
    if (matchFinished || !engine().find("NetworkManager"))
        return;
    if (DataGatherer* gatherer = dataGatherer.get())
        gatherer->GameOver(true);
}

void NetworkScript::OnRTReady(bool isReady) {
    if (isReady) {
        engine().settings().setInt("matchRecorded", kMatchUnrecorded);
        multiplayer = true;
        matchFinished = false;
        if (UI* menu = ui.get())
            menu->StartMultiPlayerGame();
        return;
    }
    // This side's own connection to the relay is gone.
    if (matchFinished)
        return;
    if (multiplayer) {
        // The relay counts a player whose connection closes before the end as the loser.
        log::warning("lost the connection to the match");
        if (DataGatherer* gatherer = dataGatherer.get())
            gatherer->GameOver(false);
        return;
    }
    // The session never became ready: back to the online menu with a fresh session state.
    log::warning("could not join the match");
    if (UI* menu = ui.get())
        menu->MatchSessionFailed();
}

void NetworkScript::dispatch(const RelayPacket& packet) {
    OnPacketRecieved(packet);
    if (packet.opCode != kOpChat || !opponentPeerID || packet.sender != *opponentPeerID)
        return;
    if (!chat_)
        chat_ = componentOf<ChatHandler>(engine().find("ChatPanel"));
    if (ChatHandler* chat = chat_.get())
        chat->OnMessageRecieved(packet.data);
}

void NetworkScript::OnPacketRecieved(const RelayPacket& packet) {
    // The relay writes the sender's seat; only the opponent's packets move this lane.
    if (!opponentPeerID || packet.sender != *opponentPeerID)
        return;
    DataGatherer* gatherer = dataGatherer.get();
    if (!gatherer)
        return;
    switch (packet.opCode) {
        case kOpLaneState:
            if (!matchFinished)
                gatherer->updateData(packet.data);
            break;
        case kOpMercenaries:
            if (!matchFinished)
                gatherer->updateSendList(packet.data);
            break;
        case kOpReady:
            gatherer->PlayerReady(packet.data);
            break;
        default:
            break;
    }
}

bool NetworkScript::SendToOpponent(int opCode, const RelayRecord& data) {
    RelaySessionComponent* session = relaySession.get();
    if (!session || !opponentPeerID) {
        log::warning("packet with op code {} not sent: no relay session or opponent yet", opCode);
        return false;
    }
    session->send(opCode, DeliveryIntent::Reliable, data, {*opponentPeerID});
    return true;
}

// ---- scores ---------------------------------------------------------------------------------

bool NetworkScript::GameTimeChecksOut(float time, int level) const {
    double least = 0;
    for (int i = 0; i < level; ++i)
        least += 10.0 + 1.75 * i;
    return least < static_cast<double>(time);
}

void NetworkScript::SaveSingleplayerScore() {
    SettingsStore& store = engine().settings();
    for (const PendingBest& best : kPendingBests) {
        const int wave = store.getInt(best.waveKey);
        const float seconds = store.getFloat(best.timerKey);
        // Wave 0 is nothing pending, however long that match lasted.
        if (!backend || wave <= 0 || !GameTimeChecksOut(seconds, wave))
            continue;
        log::info("uploading {} score", best.logName);
        // The back-end checks the time itself too, so it goes up with the wave.
        const std::string logName = best.logName;
        backend->logEvent(best.board, {{best.board, int64_t{wave}}, {"time", double{seconds}}},
                          [logName](const BackendResponse& answer) {
                              if (answer.hasErrors())
                                  log::warning("problem uploading {} highscore", logName);
                          });
    }
    // Cleared whatever came of the uploads: a refused best is not offered again.
    for (const PendingBest& best : kPendingBests) {
        store.setInt(best.waveKey, 0);
        store.setFloat(best.timerKey, 0.0f);
    }
}

void NetworkScript::SaveMultiplayerScore(bool won) {
    if (difficulty == kDifficultyNormal)
        UploadScore(won, myNormalRating, "HS_MULTI_NORMAL", "MULTI_NORMAL");
    else if (difficulty == kDifficultyHard)
        UploadScore(won, myHardRating, "HS_MULTI_HARD", "MULTI_HARD");
    else
        UploadScore(won, myImpossibleRating, "HS_MULTI_IMPOSSIBLE", "MULTI_IMPOSSIBLE");
}

void NetworkScript::UploadScore(bool won, int score, const std::string& eventKey,
                                const std::string& eventAttribute) {
    SettingsStore& store = engine().settings();
    if (store.getInt("matchRecorded") != kMatchUnrecorded)
        return;
    const int change = won ? multiplayerWinRating : (score - 5 <= 0 ? -score : -5);
    if (backend) {
        backend->logEvent(eventKey, {{eventAttribute, int64_t{change}}},
                          [](const BackendResponse& answer) {
                              if (answer.hasErrors())
                                  log::warning("problem uploading highscore");
                          });
    }
    // Marked recorded even without a client: the result is not offered twice.
    store.setInt("matchRecorded", kMatchRecorded);
}

}  // namespace kw
