// In-process stand-in for the back-end, for game tests: a small model of accounts, diamonds and
// teams and friendships, answers that a test scripts, pushed messages it injects, and a log of
// every request.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/backend_client.h"

namespace kw {

class FakeBackend : public BackendClient {
public:
    struct Account {
        std::string userId;
        std::string password;
        std::string displayName;
        int64_t diamonds = 0;
        std::map<std::string, int64_t> goods;
        int failedLogins = 0;
        std::set<std::string> friends;  // user ids
    };
    struct SentRequest {
        std::string name;      // "authenticate", "event", ...; events use their event key
        std::string jsonText;  // the request as the network client would send it
    };

    FakeBackend();

    void setAvailable(bool available) { available_ = available; }
    void setMinimumVersion(int64_t versionId) { minimumVersion_ = versionId; }
    // Failed logins in a row after which the account answers LOCKED (until unlock()).
    void setLockoutAttempts(int attempts) { lockoutAttempts_ = attempts; }
    Account& addAccount(const std::string& userName, const std::string& password,
                        const std::string& displayName = "");
    Account* account(const std::string& userName);
    void unlock(const std::string& userName);
    // Makes two accounts friends of each other, as an accepted request would.
    void befriend(const std::string& userName, const std::string& otherUserName);

    // The next request named `key` (a request name or an event key) gets this answer text,
    // whatever the model would have said. Queued answers are used in order.
    void answerNext(const std::string& key, std::string jsonText);

    // Delivered at the next poll(), like a message from the network.
    void push(const MatchFoundMessage& m);
    void push(const MatchNotFoundMessage& m);
    void push(const ChallengeIssuedMessage& m);
    void push(const ChallengeStartedMessage& m);

    const std::vector<SentRequest>& sent() const { return sent_; }
    // The requests of one name, e.g. every "diamondHandler" event.
    std::vector<SentRequest> sent(const std::string& name) const;
    void clearSent() { sent_.clear(); }
    const std::string& loggedInUser() const { return user_; }

    bool available() const override { return available_; }
    bool authenticated() const override { return available_ && !user_.empty(); }

    void authenticate(const std::string& userName, const std::string& password,
                      Callback<AuthenticationResponse> done) override;
    void registerAccount(const std::string& displayName, const std::string& password,
                         const std::string& userName, Callback<RegistrationResponse> done) override;
    void resumeSession(const std::string& authToken,
                       Callback<AuthenticationResponse> done) override;
    void accountDetails(Callback<AccountDetailsResponse> done) override;
    void logEvent(const std::string& eventKey, const EventAttributes& attributes,
                  Callback<BackendResponse> done) override;
    void buyVirtualGood(const std::string& shortCode, int quantity,
                        const std::string& currencyShortCode,
                        Callback<BackendResponse> done) override;
    void matchmaking(const MatchmakingRequest& request, Callback<BackendResponse> done) override;
    void createChallenge(const ChallengeRequest& request,
                         Callback<ChallengeResponse> done) override;
    void acceptChallenge(const std::string& challengeInstanceId,
                         Callback<BackendResponse> done) override;
    void declineChallenge(const std::string& challengeInstanceId,
                          Callback<BackendResponse> done) override;
    void leaderboardData(const std::string& leaderboardShortCode, int entryCount,
                         Callback<LeaderboardDataResponse> done) override;
    void leaderboardEntries(const std::vector<std::string>& leaderboards,
                            Callback<BackendResponse> done) override;
    void logOut() override;
    void poll() override;

private:
    Account* accountById(const std::string& userId);
    // Records the request, works out the answer text and queues the parsed answer.
    template <typename T>
    void handle(const std::string& key, const std::string& requestText,
                const std::function<std::string()>& model, T (*parse)(const std::string&),
                Callback<T> done);

    bool available_ = true;
    int64_t minimumVersion_ = 0;
    int lockoutAttempts_ = 5;
    int nextId_ = 1;
    std::map<std::string, Account> accounts_;  // by lower-case user name
    std::string user_;                         // lower-case name of the logged-in account
    std::map<std::string, std::deque<std::string>> scripted_;
    std::vector<SentRequest> sent_;
    std::vector<std::function<void()>> inbox_;
};

}  // namespace kw
