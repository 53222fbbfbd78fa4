// What the game asks of the back-end. Answers and pushed messages arrive through callbacks run
// by poll() on the game's main thread, never from a network thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/backend_types.h"

namespace kw {

class BackendClient {
public:
    template <typename T>
    using Callback = std::function<void(const T&)>;
    using HandlerId = int;

    virtual ~BackendClient() = default;

    // Reachable now (a connection is up).
    virtual bool available() const = 0;
    virtual bool authenticated() const = 0;

    virtual void authenticate(const std::string& userName, const std::string& password,
                              Callback<AuthenticationResponse> done) = 0;
    virtual void registerAccount(const std::string& displayName, const std::string& password,
                                 const std::string& userName,
                                 Callback<RegistrationResponse> done) = 0;
    virtual void resumeSession(const std::string& authToken,
                               Callback<AuthenticationResponse> done) = 0;
    virtual void accountDetails(Callback<AccountDetailsResponse> done) = 0;
    virtual void logEvent(const std::string& eventKey, const EventAttributes& attributes,
                          Callback<BackendResponse> done) = 0;
    virtual void buyVirtualGood(const std::string& shortCode, int quantity,
                                const std::string& currencyShortCode,
                                Callback<BackendResponse> done) = 0;
    virtual void matchmaking(const MatchmakingRequest& request, Callback<BackendResponse> done) = 0;
    virtual void createChallenge(const ChallengeRequest& request,
                                 Callback<ChallengeResponse> done) = 0;
    virtual void acceptChallenge(const std::string& challengeInstanceId,
                                 Callback<BackendResponse> done) = 0;
    virtual void declineChallenge(const std::string& challengeInstanceId,
                                  Callback<BackendResponse> done) = 0;
    virtual void leaderboardData(const std::string& leaderboardShortCode, int entryCount,
                                 Callback<LeaderboardDataResponse> done) = 0;
    virtual void leaderboardEntries(const std::vector<std::string>& leaderboards,
                                    Callback<BackendResponse> done) = 0;
    // Ends the signed-in player's friendship with `friendId`, on both players' lists. The
    // remover is always the session's player, so the request names only the friend.
    void removeFriend(const std::string& friendId, Callback<BackendResponse> done);
    // Ends the session on the back-end and forgets it here.
    virtual void logOut() = 0;

    // Runs every answer and message that has arrived since the last call.
    virtual void poll() = 0;

    // Pushed messages go to every handler added for them, in the order added.
    HandlerId onMatchFound(Callback<MatchFoundMessage> handler);
    HandlerId onMatchNotFound(Callback<MatchNotFoundMessage> handler);
    HandlerId onChallengeIssued(Callback<ChallengeIssuedMessage> handler);
    HandlerId onChallengeStarted(Callback<ChallengeStartedMessage> handler);
    void removeHandler(HandlerId id);

protected:
    // Main thread only.
    void deliver(const MatchFoundMessage& m) { run(matchFound_, m); }
    void deliver(const MatchNotFoundMessage& m) { run(matchNotFound_, m); }
    void deliver(const ChallengeIssuedMessage& m) { run(challengeIssued_, m); }
    void deliver(const ChallengeStartedMessage& m) { run(challengeStarted_, m); }

private:
    template <typename T>
    void run(const std::map<HandlerId, Callback<T>>& handlers, const T& message) {
        // A handler may remove handlers; iterate over a copy.
        auto copy = handlers;
        for (auto& [id, h] : copy)
            h(message);
    }

    HandlerId nextHandler_ = 1;
    std::map<HandlerId, Callback<MatchFoundMessage>> matchFound_;
    std::map<HandlerId, Callback<MatchNotFoundMessage>> matchNotFound_;
    std::map<HandlerId, Callback<ChallengeIssuedMessage>> challengeIssued_;
    std::map<HandlerId, Callback<ChallengeStartedMessage>> challengeStarted_;
};

}  // namespace kw
