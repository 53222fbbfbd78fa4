// Handler bookkeeping and the requests built on others, shared by every BackendClient.
#include "platform/backend/backend_client.h"

namespace kw {

// Stores handlers in one map per message kind, with ids drawn from a single shared counter. An id
// is therefore unique across the maps, and since ids only grow, map order is the order of adding.
BackendClient::HandlerId BackendClient::onMatchFound(Callback<MatchFoundMessage> handler) {
    matchFound_[nextHandler_] = std::move(handler);
    return nextHandler_++;
}

BackendClient::HandlerId BackendClient::onMatchNotFound(Callback<MatchNotFoundMessage> handler) {
    matchNotFound_[nextHandler_] = std::move(handler);
    return nextHandler_++;
}

BackendClient::HandlerId BackendClient::onChallengeIssued(
    Callback<ChallengeIssuedMessage> handler) {
    challengeIssued_[nextHandler_] = std::move(handler);
    return nextHandler_++;
}

BackendClient::HandlerId BackendClient::onChallengeStarted(
    Callback<ChallengeStartedMessage> handler) {
    challengeStarted_[nextHandler_] = std::move(handler);
    return nextHandler_++;
}

// A custom event like the other friend requests, so every client sends it the same way.
void BackendClient::removeFriend(const std::string& friendId, Callback<BackendResponse> done) {
    logEvent("removeFriend", {{"player_id", friendId}}, std::move(done));
}

// The id does not tell its kind, so each map is tried; erasing an absent id does nothing.
void BackendClient::removeHandler(HandlerId id) {
    matchFound_.erase(id);
    matchNotFound_.erase(id);
    challengeIssued_.erase(id);
    challengeStarted_.erase(id);
}

}  // namespace kw
