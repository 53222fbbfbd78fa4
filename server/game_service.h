// Every request of the back-end: accounts, events, store, boards, friends, matchmaking and
// challenges. Runs on one event loop, so its in-memory state needs no locks.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/accounts/password_hasher.h"
#include "server/db/storage.h"
#include "server/rate_limiter.h"
#include "server/relay/relay_hub.h"
#include "server/server_config.h"

namespace kw::server {

// One request connection as the transport sees it.
class ClientLink {
public:
    virtual ~ClientLink() = default;
    virtual void sendText(std::string text) = 0;
    virtual void close() = 0;
};

// How the service reaches the relay, which runs on its own thread.
struct RelayBridge {
    // Neither call reports back. KingswardServer implements both by posting to the relay loop and
    // returning, so the match may not exist yet when openMatch comes back.
    std::function<void(RelayMatchSetup)> openMatch;
    std::function<void(std::string matchId, std::string userId)> revoke;
};

// The transport registers a link with open and passes the id it gets to handleText and close.
// Shared state is plain maps, so calls from other threads have to be posted to the request loop,
// as the relay's outcomes are.
class GameService {
public:
    using Clock = std::function<int64_t()>;  // milliseconds since the epoch
    using Json = nlohmann::ordered_json;

    // The four references are kept, not copied, so io, config, storage and hasher must outlive the
    // service.
    GameService(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
                PasswordHasher& hasher, RelayBridge relay, Clock clock);
    ~GameService();

    // Has to wait until the relay listens, because its port is known only then. Until this call
    // the stored port is 0.
    void setRelayEndpoint(std::string host, uint16_t port);

    uint64_t open(std::shared_ptr<ClientLink> link);
    void handleText(uint64_t client, std::string_view text);
    void close(uint64_t client);
    // The relay decided a match; ratings move here, once.
    void matchOutcome(const RelayOutcome& outcome);

    // Counts users, not connections: one user logged in on two connections counts once. It reads
    // the map without a lock, so call it on the request loop while that runs.
    std::size_t onlineCount() const { return online_.size(); }

private:
    struct Client {
        std::shared_ptr<ClientLink> link;
        // Belongs to the connection, so two connections of one user are limited separately.
        RateLimiter limiter;
        std::string userId;
        std::string displayName;
        std::string tokenHash;
    };
    struct Request {
        // An id rather than a pointer, so a request can outlast its connection. Look the client up
        // again after any wait.
        uint64_t client;
        std::string name;
        Json requestId;
        nlohmann::json body;
    };
    struct Search {
        uint64_t client;
        std::string userId;
        std::string code;
        std::string group;
        int64_t skill;
        // Destroying the search destroys the timer and cancels its wait. The handler still runs,
        // normally with an aborted error, so it must not assume that the search exists.
        std::unique_ptr<boost::asio::steady_timer> timer;
    };
    struct ActiveMatch {
        std::string board;
        std::string player1;
        std::string player2;
        int64_t createdMs = 0;
    };
    enum class ChallengeState { Issued, Started, Declined, Ended };
    struct Challenge {
        std::string id;
        std::string challengerId;
        std::string challengerName;
        std::string challengedId;
        std::string message;
        int64_t expiresMs = 0;
        int64_t endsMs = 0;
        ChallengeState state = ChallengeState::Issued;
    };

    // Holds its own copies of the text, name and request id, because the Request may be gone when
    // the outbox is flushed.
    struct Outgoing {
        uint64_t client;
        std::string text;
        bool isAnswer;
        std::string name;
        Json requestId;
    };

    // Requests handled in one turn of the loop share one commit; their answers and messages
    // wait in the outbox until it is durable.
    void openBatch();
    // The commit has to precede the sends. Otherwise a buyer could be told of a purchase that a
    // failed commit then loses.
    void flushBatch();
    void send(uint64_t client, std::string text, const Request* answering);

    void dispatch(Request& r);
    void answer(const Request& r, Json body);
    void fail(const Request& r, Json errors);
    void push(const std::string& userId, const Json& message);
    // The pointer leads into clients_. It survives a rehash but not the erasing of that entry, so
    // don't keep it across an asynchronous step.
    Client* client(uint64_t id);
    Client* authed(const Request& r);

    void registerAccount(Request& r);
    void finishRegistration(const Request& r, const std::string& userName,
                            const std::string& display, const std::string& hash);
    void finishAuthentication(const Request& r, const std::string& userId, bool ok);
    void authenticate(Request& r);
    void resume(Request& r);
    void logout(Request& r);
    void completeLogin(const Request& r, const Account& account, bool sendAnswer);
    void accountDetails(Request& r);
    void buyVirtualGood(Request& r);
    void leaderboardData(Request& r);
    void leaderboardEntries(Request& r);
    void event(Request& r);
    void matchmaking(Request& r);
    void createChallenge(Request& r);
    void acceptChallenge(Request& r);
    void declineChallenge(Request& r);

    void eventAnswer(const Request& r, const std::string& key, Json scriptData);
    void findOpponent(uint64_t clientId, Client& c, const std::string& code,
                      const std::string& group, int64_t skill);
    void cancelSearch(const std::string& userId);
    // Erasing the waiting search from searches_ ends the life of this reference, so anything
    // needed from it must be read first.
    void startMatch(Search& waiting, uint64_t clientId, Client& c, const std::string& board);
    void expireChallenges();
    Json challengeIssued(const Challenge& ch) const;

    boost::asio::io_context& io_;
    const ServerConfig& config_;
    Storage& storage_;
    PasswordHasher& hasher_;
    RelayBridge relay_;
    Clock clock_;
    std::string relayHost_;
    uint16_t relayPort_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    uint64_t nextClient_ = 1;
    std::unordered_map<uint64_t, Client> clients_;
    // If a user on connection 4 logs in again on 9, the entry names 9. The end of connection 4 is
    // then no reason to drop it.
    std::unordered_map<std::string, uint64_t> online_;  // user id -> its latest connection
    std::map<uint64_t, Search> searches_;               // in arrival order
    uint64_t nextSearch_ = 1;
    // Mirrors searches_ with at most one search per user. Both maps must change together, or an id
    // here leads to no search.
    std::unordered_map<std::string, uint64_t> searchOf_;  // user id -> search
    std::unordered_map<std::string, ActiveMatch> activeMatches_;
    std::map<std::string, Challenge> challenges_;
    bool batchOpen_ = false;
    std::vector<Outgoing> outbox_;
};

}  // namespace kw::server
