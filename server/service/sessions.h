// Accounts and sessions: registration, log-in with argon2id behind a fair queue, session tokens,
// every connection a player has open, and the logged-in time the server has seen of each player.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/accounts/hash_queue.h"
#include "server/accounts/password_hasher.h"
#include "server/db/storage.h"
#include "server/rate_limiter.h"
#include "server/server_config.h"
#include "server/service/request.h"

namespace kw::server {

class Sessions {
public:
    using Clock = std::function<int64_t()>;

    struct Connection {
        std::shared_ptr<ClientLink> link;
        std::string address;
        RateLimiter limiter;
        std::string userId;  // empty until logged in
        std::string displayName;
        std::string tokenHash;
        std::unique_ptr<boost::asio::steady_timer> loginDeadline;
    };

    Sessions(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
             PasswordHasher& hasher, Replies& replies, Clock clock);
    ~Sessions();

    uint64_t open(std::shared_ptr<ClientLink> link, std::string address);
    void close(uint64_t id);
    Connection* connection(uint64_t id);
    // The connection when it is logged in; otherwise the request is answered NOTAUTHORIZED.
    Connection* authed(const Request& r);

    bool online(const std::string& userId) const { return presence_.count(userId) != 0; }
    // A pushed message for every connection the player has open.
    void pushToPlayer(const std::string& userId, const Json& message);
    bool loggedInAs(uint64_t id, const std::string& userId);

    // Logged-in time of the account that nothing has used yet: past sessions' and the one open.
    int64_t unusedPlayMs(const Account& account) const;
    void usePlayMs(const std::string& userId, int64_t ms);
    // Keeps the time of the sessions still open, as the server stops.
    void bankOpenSessions();

    // Called after a connection logs in, and when it stops being logged in as that player.
    std::function<void(uint64_t id, const std::string& userId)> onLogin;
    std::function<void(uint64_t id, const std::string& userId)> onLeave;

    void registerAccount(Request& r);
    void authenticate(Request& r);
    void resume(Request& r);
    void logout(Request& r);
    void accountDetails(Request& r);
    void checkVersion(const Request& r, const nlohmann::json& attributes);

private:
    struct Presence {
        std::set<uint64_t> connections;
        int64_t sinceMs = 0;
    };

    void finishRegistration(const Request& r, const std::string& userName,
                            const std::string& display, const std::string& hash);
    void finishAuthentication(const Request& r, const std::string& userId, bool ok);
    void completeLogin(const Request& r, const Account& account, bool newToken);
    void leave(uint64_t id, Connection& c);
    void armLoginDeadline(uint64_t id, Connection& c);
    void hashJob(const Request& r, HashQueue::Job job);

    boost::asio::io_context& io_;
    const ServerConfig& config_;
    Storage& storage_;
    PasswordHasher& hasher_;
    Replies& replies_;
    Clock clock_;
    HashQueue hashQueue_;
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, Connection> connections_;
    std::unordered_map<std::string, Presence> presence_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kw::server
