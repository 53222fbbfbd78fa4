// Matchmaking and the matches it makes: searches by short code, skill and private group, the
// relay seats of each match, and the results the relay reports, which move ratings only when a
// match lasted long enough and the same two players have not moved each other too often today.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/db/storage.h"
#include "server/relay/relay_hub.h"
#include "server/server_config.h"
#include "server/service/request.h"
#include "server/service/sessions.h"
#include "server/service/social.h"
#include "server/service/wallet.h"

namespace kw::server {

// How the service reaches the relay, which runs on its own thread.
struct RelayBridge {
    std::function<void(RelayMatchSetup)> openMatch;
    std::function<void(std::string matchId, std::string userId)> revoke;
};

class Matchmaking {
public:
    using Clock = std::function<int64_t()>;

    Matchmaking(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
                Replies& replies, Sessions& sessions, Social& social, Wallet& wallet,
                RelayBridge relay, Clock clock);
    ~Matchmaking();

    void setRelayEndpoint(std::string host, uint16_t port);

    void matchmaking(Request& r);
    // The HS_MULTI_NORMAL, HS_MULTI_HARD and HS_MULTI_IMPOSSIBLE events.
    void ratingEvent(const Request& r, const std::string& key, const std::string& user,
                     const nlohmann::json& a);
    void leaveMatch(const Request& r, const std::string& user, const nlohmann::json& a);

    // The connection is no longer logged in as `userId`: a search it made ends.
    void connectionLeft(uint64_t connection, const std::string& userId);
    // The relay decided a match.
    void outcome(const RelayOutcome& outcome);

private:
    struct Search {
        uint64_t client;
        std::string userId;
        std::string code;
        std::string group;
        std::string board;
        int64_t skill;
        std::unique_ptr<boost::asio::steady_timer> timer;
    };
    struct ActiveMatch {
        std::string board;
        std::string player1;
        std::string player2;
        int64_t createdMs = 0;
    };

    void cancelSearch(const std::string& userId);
    void findOpponent(uint64_t client, const Sessions::Connection& c, const std::string& code,
                      const std::string& group, const std::string& board, int64_t skill);
    void startMatch(const Search& waiting, uint64_t client, const Sessions::Connection& c);

    boost::asio::io_context& io_;
    const ServerConfig& config_;
    Storage& storage_;
    Replies& replies_;
    Sessions& sessions_;
    Social& social_;
    Wallet& wallet_;
    RelayBridge relay_;
    Clock clock_;
    std::string relayHost_;
    uint16_t relayPort_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::map<uint64_t, Search> searches_;  // in arrival order
    uint64_t nextSearch_ = 1;
    std::unordered_map<std::string, uint64_t> searchOf_;  // user id -> search
    std::unordered_map<std::string, ActiveMatch> activeMatches_;
};

}  // namespace kw::server
