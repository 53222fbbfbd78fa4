// Accounts, log-ins and the connections of each player; see docs/protocol.md, Accounts.
#include "server/service/sessions.h"

#include <boost/asio/post.hpp>
#include <chrono>

#include "server/game_rules.h"

namespace kw::server {

namespace {

using rules::kMaxNameLength;
constexpr std::size_t kMaxPasswordLength = 128;
constexpr const char* kGoods[] = {"orc", "nature", "undead", "prophet", "randomteam"};

// Names travel inside answers that the game reads by splitting the JSON text at commas and
// colons, so they are kept to characters that cannot break those scans.
bool validName(std::string_view name, bool allowSpace) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    if (name.front() == ' ' || name.back() == ' ')
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.' || (allowSpace && c == ' ');
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

Sessions::Sessions(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
                   PasswordHasher& hasher, Replies& replies, Clock clock)
    : io_(io),
      config_(config),
      storage_(storage),
      hasher_(hasher),
      replies_(replies),
      clock_(std::move(clock)),
      hashQueue_(config.hashThreads, config.hashQueueLimit, config.hashJobsPerConnection) {}

Sessions::~Sessions() {
    *alive_ = false;
}

uint64_t Sessions::open(std::shared_ptr<ClientLink> link, std::string address) {
    uint64_t id = nextId_++;
    auto [it, added] = connections_.emplace(
        id, Connection{std::move(link), std::move(address),
                       RateLimiter(config_.requestRate, config_.requestBurst)});
    armLoginDeadline(id, it->second);
    return id;
}

void Sessions::close(uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    hashQueue_.forget(id);
    leave(id, it->second);
    connections_.erase(it);
}

Sessions::Connection* Sessions::connection(uint64_t id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : &it->second;
}

Sessions::Connection* Sessions::authed(const Request& r) {
    Connection* c = connection(r.client);
    if (c && !c->userId.empty())
        return c;
    replies_.fail(r, err("authentication", "NOTAUTHORIZED"));
    return nullptr;
}

void Sessions::pushToPlayer(const std::string& userId, const Json& message) {
    auto p = presence_.find(userId);
    if (p == presence_.end())
        return;
    for (uint64_t id : p->second.connections)
        replies_.send(id, message);
}

bool Sessions::loggedInAs(uint64_t id, const std::string& userId) {
    Connection* c = connection(id);
    return c && c->userId == userId;
}

int64_t Sessions::unusedPlayMs(const Account& account) const {
    int64_t unused = account.playBankedMs;
    auto p = presence_.find(account.userId);
    if (p != presence_.end())
        unused += clock_() - p->second.sinceMs;
    return unused;
}

void Sessions::usePlayMs(const std::string& userId, int64_t ms) {
    storage_.addPlayTime(userId, -ms);
}

void Sessions::bankOpenSessions() {
    int64_t now = clock_();
    for (auto& [userId, p] : presence_) {
        std::string user = userId;
        int64_t seen = now - p.sinceMs;
        p.sinceMs = now;
        replies_.write("keeping a session's time", [&] { storage_.addPlayTime(user, seen); });
    }
}

// A connection stops being logged in: by closing, logging out, or logging in as someone else.
void Sessions::leave(uint64_t id, Connection& c) {
    if (c.userId.empty())
        return;
    std::string userId = c.userId;
    c.userId.clear();
    c.displayName.clear();
    c.tokenHash.clear();
    auto p = presence_.find(userId);
    if (p != presence_.end()) {
        p->second.connections.erase(id);
        if (p->second.connections.empty()) {
            int64_t seen = clock_() - p->second.sinceMs;
            presence_.erase(p);
            replies_.write("keeping a session's time", [&] { storage_.addPlayTime(userId, seen); });
        }
    }
    if (onLeave)
        onLeave(id, userId);
}

void Sessions::armLoginDeadline(uint64_t id, Connection& c) {
    if (!(config_.unauthenticatedTimeoutSeconds > 0))
        return;
    c.loginDeadline = std::make_unique<boost::asio::steady_timer>(io_);
    c.loginDeadline->expires_after(std::chrono::milliseconds(
        static_cast<int64_t>(config_.unauthenticatedTimeoutSeconds * 1000)));
    auto alive = alive_;
    c.loginDeadline->async_wait([this, alive, id](const boost::system::error_code& ec) {
        if (ec || !*alive)
            return;
        Connection* open = connection(id);
        if (open && open->userId.empty())
            open->link->close();
    });
}

// ---- registration and log-in ----

void Sessions::hashJob(const Request& r, HashQueue::Job job) {
    Connection* c = connection(r.client);
    if (!c)
        return;
    hashQueue_.submit(r.client, c->address, std::move(job));
}

void Sessions::registerAccount(Request& r) {
    auto userName = fields::string(r.body, "userName");
    auto password = fields::string(r.body, "password");
    auto displayName = fields::string(r.body, "displayName");
    if (!userName || !validName(*userName, false))
        return replies_.fail(r, err("userName", userName.reason()));
    if (!password || password->empty() || password->size() > kMaxPasswordLength) {
        return replies_.fail(r, err("password", password.reason()));
    }
    auto chosenDisplay = displayName.orDefault(*userName);
    if (!chosenDisplay || !validName(*chosenDisplay, true))
        return replies_.fail(r, err("displayName", chosenDisplay.reason()));
    std::string display = *chosenDisplay;
    if (storage_.accountByName(*userName))
        return replies_.fail(r, err("USERNAME", "TAKEN"));

    auto alive = alive_;
    auto& io = io_;
    auto& hasher = hasher_;
    // The pool may finish after this service is gone: only the io_context (which outlives it)
    // is touched on the pool thread, and `alive` is checked back on the loop.
    hashJob(r, {[&io, &hasher, this, alive, r, password = *password, userName = *userName,
                 display](std::function<void()> finished) {
                    hasher.hash(password, [&io, this, alive, r, userName, display,
                                           finished](std::string hash) {
                        boost::asio::post(io, [this, alive, r, userName, display, finished,
                                               hash = std::move(hash)] {
                            if (!*alive)
                                return;
                            finished();
                            replies_.carryOut(
                                r, [&] { finishRegistration(r, userName, display, hash); });
                        });
                    });
                },
                [this, r] { replies_.fail(r, err("server", "BUSY")); }});
}

void Sessions::finishRegistration(const Request& r, const std::string& userName,
                                  const std::string& display, const std::string& hash) {
    Account a;
    a.userId = randomHex(16);
    a.userName = userName;
    a.displayName = display;
    a.passwordHash = hash;
    a.diamondClockMs = clock_();
    // Checked again here: another registration may have taken the name meanwhile.
    if (!storage_.createAccount(a, clock_()))
        return replies_.fail(r, err("USERNAME", "TAKEN"));
    replies_.answer(r, Json{{"userId", a.userId}, {"displayName", a.displayName}});
}

void Sessions::authenticate(Request& r) {
    auto userName = fields::string(r.body, "userName");
    auto password = fields::string(r.body, "password");
    if (!userName || userName->size() > kMaxNameLength * 4) {
        return replies_.fail(r, err("userName", userName.reason()));
    }
    if (!password || password->size() > kMaxPasswordLength) {
        return replies_.fail(r, err("password", password.reason()));
    }
    auto account = storage_.accountByName(*userName);
    if (account && account->lockedUntilMs > clock_())
        return replies_.fail(r, err("DETAILS", "LOCKED"));
    std::string hash = account ? account->passwordHash : hasher_.decoyHash();
    std::string userId = account ? account->userId : std::string();

    auto alive = alive_;
    auto& io = io_;
    auto& hasher = hasher_;
    hashJob(r, {[&io, &hasher, this, alive, r, hash, password = *password,
                 userId](std::function<void()> finished) {
                    hasher.verify(hash, password, [&io, this, alive, r, userId, finished](bool ok) {
                        boost::asio::post(io, [this, alive, r, userId, ok, finished] {
                            if (!*alive)
                                return;
                            finished();
                            replies_.carryOut(r, [&] { finishAuthentication(r, userId, ok); });
                        });
                    });
                },
                [this, r] { replies_.fail(r, err("server", "BUSY")); }});
}

void Sessions::finishAuthentication(const Request& r, const std::string& userId, bool ok) {
    if (userId.empty())
        return replies_.fail(r, err("DETAILS", "UNRECOGNISED"));
    auto current = storage_.accountById(userId);
    if (!current)
        return replies_.fail(r, err("DETAILS", "UNRECOGNISED"));
    int64_t at = clock_();
    // Another attempt may have locked the account while this one was hashing.
    if (current->lockedUntilMs > at)
        return replies_.fail(r, err("DETAILS", "LOCKED"));
    if (!ok) {
        int64_t failed = current->failedLogins + 1;
        if (failed >= config_.lockoutThreshold) {
            storage_.setLoginFailures(userId, 0, at + int64_t{config_.lockoutSeconds} * 1000);
        } else {
            storage_.setLoginFailures(userId, failed, 0);
        }
        return replies_.fail(r, err("DETAILS", "UNRECOGNISED"));
    }
    if (current->failedLogins != 0 || current->lockedUntilMs != 0) {
        storage_.setLoginFailures(userId, 0, 0);
    }
    completeLogin(r, *current, true);
}

void Sessions::completeLogin(const Request& r, const Account& account, bool newToken) {
    Connection* c = connection(r.client);
    if (!c)
        return;
    if (c->userId != account.userId)
        leave(r.client, *c);
    std::string token;
    if (newToken) {
        token = randomHex(32);
        c->tokenHash = tokenDigest(token);
        storage_.createSession(c->tokenHash, account.userId, clock_());
    }
    c->userId = account.userId;
    c->displayName = account.displayName;
    c->loginDeadline.reset();
    auto [p, first] = presence_.try_emplace(account.userId);
    if (first)
        p->second.sinceMs = clock_();
    p->second.connections.insert(r.client);

    Json body{{"userId", account.userId}, {"displayName", account.displayName}};
    if (newToken)
        body["authToken"] = token;
    replies_.answer(r, std::move(body));
    if (onLogin)
        onLogin(r.client, account.userId);
}

void Sessions::resume(Request& r) {
    auto token = fields::string(r.body, "authToken");
    if (!token || token->size() > 256)
        return replies_.fail(r, err("authToken", token.reason()));
    std::string digest = tokenDigest(*token);
    auto userId = storage_.sessionUser(digest);
    if (!userId)
        return replies_.fail(r, err("authToken", "INVALID"));
    auto account = storage_.accountById(*userId);
    if (!account)
        return replies_.fail(r, err("authToken", "INVALID"));
    completeLogin(r, *account, false);
    if (Connection* c = connection(r.client))
        c->tokenHash = digest;
}

void Sessions::logout(Request& r) {
    Connection* c = authed(r);
    if (!c)
        return;
    if (!c->tokenHash.empty())
        storage_.deleteSession(c->tokenHash);
    leave(r.client, *c);
    // Logged out, it has to log in again in time like any new connection.
    armLoginDeadline(r.client, *c);
    replies_.answer(r, Json::object());
}

void Sessions::accountDetails(Request& r) {
    Connection* c = authed(r);
    if (!c)
        return;
    auto account = storage_.accountById(c->userId);
    if (!account)
        return replies_.fail(r, err("authentication", "NOTAUTHORIZED"));
    auto owned = storage_.goods(c->userId);
    Json goods = Json::object();
    for (const char* g : kGoods)
        goods[g] = owned.count(g) ? owned[g] : 0;
    replies_.answer(r, Json{{"userId", account->userId},
                            {"displayName", account->displayName},
                            {"currencies", Json{{"diamonds", account->diamonds}}},
                            {"virtualGoods", std::move(goods)}});
}

void Sessions::checkVersion(const Request& r, const nlohmann::json& a) {
    auto version = fields::number(a, "versionId");
    if (!version)
        return replies_.fail(r, err("versionId", version.reason()));
    replies_.eventAnswer(
        r, "checkVersion",
        Json{{"allowed", *version >= static_cast<double>(config_.minClientVersion)}});
}

}  // namespace kw::server
