// Sending to the opponent through whatever session the online code configured, and the uploads
// of single-player bests and online results.
#include "online/network_script.h"

#include "platform/backend/backend_client.h"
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

// "matchRecorded": an online match began and its result has not gone up yet.
constexpr int kMatchUnrecorded = 2;
constexpr int kMatchRecorded = 1;

}  // namespace

bool NetworkScript::SendToOpponent(int opCode, const RelayRecord& data) {
    if (!relaySession || !opponentPeerID) {
        log::warning("packet with op code {} not sent: no relay session or opponent yet", opCode);
        return false;
    }
    relaySession->sendData(opCode, RelayDelivery::Reliable, data, {*opponentPeerID});
    return true;
}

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
    if (difficulty == 1.0f)
        UploadScore(won, myNormalRating, "HS_MULTI_NORMAL", "MULTI_NORMAL");
    else if (difficulty == 1.2f)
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
