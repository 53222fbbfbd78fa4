// Request handling of the back-end; see docs/protocol.md for every request and answer.
#include "server/game_service.h"

#include <fmt/format.h>
#include <boost/asio/post.hpp>
#include <cmath>
#include <iostream>
#include <limits>

#include "server/db/sql_database.h"
#include "server/game_rules.h"

namespace kw::server {

namespace {

using Json = GameService::Json;

constexpr std::size_t kMaxNameLength = 24;
constexpr std::size_t kMaxPasswordLength = 128;
constexpr std::size_t kMaxChallengeMessage = 16;
constexpr int64_t kMaxWave = 100000;
constexpr int64_t kForgetMatchAfterMs = int64_t{6} * 3600 * 1000;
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

const nlohmann::json* field(const nlohmann::json& body, const char* name) {
    auto it = body.find(name);
    return it == body.end() ? nullptr : &*it;
}

// A member read as one JSON type. Left out and sent wrongly are told apart because they are
// answered differently: a missing field is REQUIRED (or takes its default when optional), while a
// field of the wrong type is INVALID even when it is optional, so that a mistyped field never
// quietly turns into its default.
template <typename T>
class Typed {
public:
    static Typed absent() { return Typed(State::Absent); }
    static Typed invalid() { return Typed(State::Invalid); }
    Typed(T value) : state_(State::Present), value_(std::move(value)) {}

    explicit operator bool() const { return state_ == State::Present; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    // The reason to refuse the field with: REQUIRED when nothing was sent, else INVALID (its
    // type, or a value the caller found wrong).
    const char* reason() const { return state_ == State::Absent ? "REQUIRED" : "INVALID"; }
    // An optional field that was left out takes `fallback`; a mistyped one stays invalid.
    Typed orDefault(T fallback) const { return state_ == State::Absent ? Typed(fallback) : *this; }

private:
    enum class State { Absent, Invalid, Present };
    explicit Typed(State state) : state_(state) {}

    State state_;
    T value_{};
};

Typed<std::string> stringField(const nlohmann::json& body, const char* name) {
    const auto* v = field(body, name);
    if (!v)
        return Typed<std::string>::absent();
    if (!v->is_string())
        return Typed<std::string>::invalid();
    return v->get<std::string>();
}

// Whole numbers may arrive as floats from engines that keep every number as a double.
Typed<int64_t> intField(const nlohmann::json& body, const char* name) {
    const auto* v = field(body, name);
    if (!v)
        return Typed<int64_t>::absent();
    if (v->is_number_unsigned()) {
        // Read as int64_t, anything above its range would wrap around to a negative number.
        auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return Typed<int64_t>::invalid();
        return static_cast<int64_t>(u);
    }
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15) {
            return static_cast<int64_t>(d);
        }
    }
    return Typed<int64_t>::invalid();
}

Typed<double> numberField(const nlohmann::json& body, const char* name) {
    const auto* v = field(body, name);
    if (!v)
        return Typed<double>::absent();
    if (!v->is_number())
        return Typed<double>::invalid();
    double d = v->get<double>();
    if (!std::isfinite(d))
        return Typed<double>::invalid();
    return d;
}

Json err(std::string_view key, std::string_view value) {
    Json e = Json::object();
    e[std::string(key)] = value;
    return e;
}

}  // namespace

GameService::GameService(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
                         PasswordHasher& hasher, RelayBridge relay, Clock clock)
    : io_(io),
      config_(config),
      storage_(storage),
      hasher_(hasher),
      relay_(std::move(relay)),
      clock_(std::move(clock)),
      relayHost_(config.publicHost),
      relayPort_(config.relayPort) {}

GameService::~GameService() {
    *alive_ = false;
}

void GameService::setRelayEndpoint(std::string host, uint16_t port) {
    relayHost_ = std::move(host);
    relayPort_ = port;
}

uint64_t GameService::open(std::shared_ptr<ClientLink> link) {
    uint64_t id = nextClient_++;
    clients_.emplace(
        id, Client{std::move(link), RateLimiter(config_.requestRate, config_.requestBurst)});
    return id;
}

void GameService::close(uint64_t id) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return;
    const std::string& user = it->second.userId;
    if (!user.empty()) {
        auto o = online_.find(user);
        if (o != online_.end() && o->second == id) {
            online_.erase(o);
            cancelSearch(user);
        }
    }
    clients_.erase(it);
}

GameService::Client* GameService::client(uint64_t id) {
    auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : &it->second;
}

void GameService::send(uint64_t clientId, std::string text, const Request* answering) {
    if (batchOpen_) {
        outbox_.push_back({clientId, std::move(text), answering != nullptr,
                           answering ? answering->name : std::string(),
                           answering ? answering->requestId : Json()});
        return;
    }
    if (Client* c = client(clientId))
        c->link->sendText(std::move(text));
}

void GameService::openBatch() {
    if (batchOpen_)
        return;
    storage_.beginBatch();
    batchOpen_ = true;
    auto alive = alive_;
    boost::asio::post(io_, [this, alive] {
        if (*alive)
            flushBatch();
    });
}

void GameService::flushBatch() {
    if (!batchOpen_)
        return;
    bool durable = true;
    try {
        storage_.commitBatch();
    } catch (const std::exception& e) {
        std::cerr << "commit failed: " << e.what() << '\n';
        durable = false;
    }
    batchOpen_ = false;
    auto out = std::move(outbox_);
    outbox_.clear();
    for (auto& o : out) {
        Client* c = client(o.client);
        if (!c)
            continue;
        if (durable) {
            c->link->sendText(std::move(o.text));
        } else if (o.isAnswer) {
            // Nothing of that turn was kept, so no answer may claim otherwise.
            Json e{{"answer", o.name}};
            if (!o.requestId.is_null())
                e["requestId"] = o.requestId;
            e["error"] = Json{{"server", "STORAGE"}};
            c->link->sendText(e.dump());
        }
    }
}

void GameService::answer(const Request& r, Json body) {
    if (!client(r.client))
        return;
    Json out = Json::object();
    out["answer"] = r.name;
    if (!r.requestId.is_null())
        out["requestId"] = r.requestId;
    for (auto& [k, v] : body.items())
        out[k] = std::move(v);
    send(r.client, out.dump(), &r);
}

void GameService::fail(const Request& r, Json errors) {
    answer(r, Json{{"error", std::move(errors)}});
}

void GameService::push(const std::string& userId, const Json& message) {
    auto o = online_.find(userId);
    if (o == online_.end())
        return;
    send(o->second, message.dump(), nullptr);
}

GameService::Client* GameService::authed(const Request& r) {
    Client* c = client(r.client);
    if (c && !c->userId.empty())
        return c;
    fail(r, err("authentication", "NOTAUTHORIZED"));
    return nullptr;
}

void GameService::handleText(uint64_t clientId, std::string_view text) {
    Client* c = client(clientId);
    if (!c)
        return;
    Request r{clientId, "error", nullptr, nullptr};
    r.body = nlohmann::json::parse(text, nullptr, false);
    if (r.body.is_discarded() || !r.body.is_object()) {
        return fail(r, err("request", "MALFORMED_JSON"));
    }
    if (const auto* id = field(r.body, "requestId");
        id && (id->is_number_integer() || id->is_string())) {
        r.requestId = Json::parse(id->dump());
    }
    // Checked after parsing so the refusal carries the request id the client waits for.
    if (!c->limiter.allow())
        return fail(r, err("request", "RATE_LIMITED"));
    // Answered as the envelope, not as a field: without a name no request's fields apply yet.
    auto name = stringField(r.body, "request");
    if (!name)
        return fail(r, err("request", "MISSING"));
    r.name = *name;
    try {
        openBatch();
        storage_.atomically([&] { dispatch(r); });
    } catch (const SqlError& e) {
        std::cerr << "storage error: " << e.what() << '\n';
        fail(r, err("server", "STORAGE"));
    } catch (const std::exception& e) {
        std::cerr << "request failed: " << e.what() << '\n';
        fail(r, err("server", "INTERNAL"));
    }
}

void GameService::dispatch(Request& r) {
    using Handler = void (GameService::*)(Request&);
    static const std::unordered_map<std::string_view, Handler> kHandlers = {
        {"register", &GameService::registerAccount},
        {"authenticate", &GameService::authenticate},
        {"resume", &GameService::resume},
        {"logout", &GameService::logout},
        {"accountDetails", &GameService::accountDetails},
        {"buyVirtualGood", &GameService::buyVirtualGood},
        {"leaderboardData", &GameService::leaderboardData},
        {"leaderboardEntries", &GameService::leaderboardEntries},
        {"event", &GameService::event},
        {"matchmaking", &GameService::matchmaking},
        {"createChallenge", &GameService::createChallenge},
        {"acceptChallenge", &GameService::acceptChallenge},
        {"declineChallenge", &GameService::declineChallenge},
    };
    auto h = kHandlers.find(r.name);
    if (h == kHandlers.end())
        return fail(r, err("request", "UNKNOWN"));
    (this->*h->second)(r);
}

// ---- accounts ----

void GameService::registerAccount(Request& r) {
    auto userName = stringField(r.body, "userName");
    auto password = stringField(r.body, "password");
    auto displayName = stringField(r.body, "displayName");
    if (!userName || !validName(*userName, false))
        return fail(r, err("userName", userName.reason()));
    if (!password || password->empty() || password->size() > kMaxPasswordLength) {
        return fail(r, err("password", password.reason()));
    }
    auto chosenDisplay = displayName.orDefault(*userName);
    if (!chosenDisplay || !validName(*chosenDisplay, true))
        return fail(r, err("displayName", chosenDisplay.reason()));
    std::string display = *chosenDisplay;
    if (storage_.accountByName(*userName))
        return fail(r, err("USERNAME", "TAKEN"));

    auto alive = alive_;
    // The pool may finish after this service is gone: only the io_context (which outlives it)
    // is touched on the pool thread, and `alive` is checked back on the loop.
    auto& io = io_;
    hasher_.hash(*password, [&io, this, alive, r, userName = *userName, display](std::string hash) {
        boost::asio::post(io, [this, alive, r, userName, display, hash = std::move(hash)] {
            if (!*alive)
                return;
            try {
                openBatch();
                storage_.atomically([&] { finishRegistration(r, userName, display, hash); });
            } catch (const std::exception& e) {
                std::cerr << "register failed: " << e.what() << '\n';
                fail(r, err("server", "STORAGE"));
            }
        });
    });
}

void GameService::finishRegistration(const Request& r, const std::string& userName,
                                     const std::string& display, const std::string& hash) {
    Account a;
    a.userId = randomHex(16);
    a.userName = userName;
    a.displayName = display;
    a.passwordHash = hash;
    a.diamondClockMs = clock_();
    // Checked again here: another registration may have taken the name meanwhile.
    if (!storage_.createAccount(a, clock_()))
        return fail(r, err("USERNAME", "TAKEN"));
    answer(r, Json{{"userId", a.userId}, {"displayName", a.displayName}});
}

void GameService::authenticate(Request& r) {
    auto userName = stringField(r.body, "userName");
    auto password = stringField(r.body, "password");
    if (!userName || userName->size() > kMaxNameLength * 4) {
        return fail(r, err("userName", userName.reason()));
    }
    if (!password || password->size() > kMaxPasswordLength) {
        return fail(r, err("password", password.reason()));
    }
    auto account = storage_.accountByName(*userName);
    int64_t now = clock_();
    if (account && account->lockedUntilMs > now)
        return fail(r, err("DETAILS", "LOCKED"));
    std::string hash = account ? account->passwordHash : hasher_.decoyHash();
    std::string userId = account ? account->userId : std::string();

    auto alive = alive_;
    auto& io = io_;
    hasher_.verify(hash, *password, [&io, this, alive, r, userId](bool ok) {
        boost::asio::post(io, [this, alive, r, userId, ok] {
            if (!*alive)
                return;
            try {
                openBatch();
                storage_.atomically([&] { finishAuthentication(r, userId, ok); });
            } catch (const std::exception& e) {
                std::cerr << "authenticate failed: " << e.what() << '\n';
                fail(r, err("server", "STORAGE"));
            }
        });
    });
}

void GameService::finishAuthentication(const Request& r, const std::string& userId, bool ok) {
    if (userId.empty())
        return fail(r, err("DETAILS", "UNRECOGNISED"));
    auto current = storage_.accountById(userId);
    if (!current)
        return fail(r, err("DETAILS", "UNRECOGNISED"));
    int64_t at = clock_();
    // Another attempt may have locked the account while this one was hashing.
    if (current->lockedUntilMs > at)
        return fail(r, err("DETAILS", "LOCKED"));
    if (!ok) {
        int64_t failed = current->failedLogins + 1;
        if (failed >= config_.lockoutThreshold) {
            storage_.setLoginFailures(userId, 0, at + int64_t{config_.lockoutSeconds} * 1000);
        } else {
            storage_.setLoginFailures(userId, failed, 0);
        }
        return fail(r, err("DETAILS", "UNRECOGNISED"));
    }
    if (current->failedLogins != 0 || current->lockedUntilMs != 0) {
        storage_.setLoginFailures(userId, 0, 0);
    }
    completeLogin(r, *current, true);
}

void GameService::completeLogin(const Request& r, const Account& account, bool newToken) {
    Client* c = client(r.client);
    if (!c)
        return;
    std::string token;
    if (newToken) {
        token = randomHex(32);
        c->tokenHash = tokenDigest(token);
        storage_.createSession(c->tokenHash, account.userId, clock_());
    }
    if (!c->userId.empty() && c->userId != account.userId) {
        auto o = online_.find(c->userId);
        if (o != online_.end() && o->second == r.client)
            online_.erase(o);
    }
    c->userId = account.userId;
    c->displayName = account.displayName;
    online_[account.userId] = r.client;

    Json body{{"userId", account.userId}, {"displayName", account.displayName}};
    if (newToken)
        body["authToken"] = token;
    answer(r, std::move(body));

    // Invitations sent while the player was away are delivered once they are back.
    expireChallenges();
    for (const auto& [id, ch] : challenges_) {
        if (ch.state == ChallengeState::Issued && ch.challengedId == account.userId) {
            push(account.userId, challengeIssued(ch));
        }
    }
}

void GameService::resume(Request& r) {
    auto token = stringField(r.body, "authToken");
    if (!token || token->size() > 256)
        return fail(r, err("authToken", token.reason()));
    std::string digest = tokenDigest(*token);
    auto userId = storage_.sessionUser(digest);
    if (!userId)
        return fail(r, err("authToken", "INVALID"));
    auto account = storage_.accountById(*userId);
    if (!account)
        return fail(r, err("authToken", "INVALID"));
    client(r.client)->tokenHash = digest;
    completeLogin(r, *account, false);
}

void GameService::logout(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    if (!c->tokenHash.empty())
        storage_.deleteSession(c->tokenHash);
    auto o = online_.find(c->userId);
    if (o != online_.end() && o->second == r.client) {
        online_.erase(o);
        cancelSearch(c->userId);
    }
    c->userId.clear();
    c->displayName.clear();
    c->tokenHash.clear();
    answer(r, Json::object());
}

void GameService::accountDetails(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    auto account = storage_.accountById(c->userId);
    if (!account)
        return fail(r, err("authentication", "NOTAUTHORIZED"));
    auto owned = storage_.goods(c->userId);
    Json goods = Json::object();
    for (const char* g : kGoods)
        goods[g] = owned.count(g) ? owned[g] : 0;
    answer(r, Json{{"userId", account->userId},
                   {"displayName", account->displayName},
                   {"currencies", Json{{"diamonds", account->diamonds}}},
                   {"virtualGoods", std::move(goods)}});
}

void GameService::buyVirtualGood(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    auto good = stringField(r.body, "shortCode");
    auto quantity = intField(r.body, "quantity");
    auto currency = stringField(r.body, "currencyShortCode");
    if (!good)
        return fail(r, err("shortCode", good.reason()));
    auto price = rules::goodPrice(*good);
    if (!price)
        return fail(r, err("shortCode", "UNKNOWN"));
    // A team is owned or not: the game counts an account holding two as not owning it.
    if (!quantity || *quantity != 1)
        return fail(r, err("quantity", quantity.reason()));
    if (!currency || *currency != "diamonds")
        return fail(r, err("currencyShortCode", currency.reason()));
    switch (storage_.purchase(c->userId, *good, *price)) {
        case PurchaseResult::InsufficientFunds:
            return fail(r, err("currency", "INSUFFICIENT_FUNDS"));
        case PurchaseResult::AlreadyOwned:
            return fail(r, err("shortCode", "ALREADY_OWNED"));
        case PurchaseResult::Ok:
            break;
    }
    auto account = storage_.accountById(c->userId);
    answer(r, Json{{"boughtItems", Json::array({Json{{"shortCode", *good}, {"quantity", 1}}})},
                   {"currencies", Json{{"diamonds", account ? account->diamonds : 0}}}});
}

// ---- leaderboards ----

void GameService::leaderboardData(Request& r) {
    if (!authed(r))
        return;
    auto board = stringField(r.body, "leaderboardShortCode");
    if (!board)
        return fail(r, err("leaderboardShortCode", board.reason()));
    if (!rules::isSingleBoard(*board) && !rules::isMultiBoard(*board))
        return fail(r, err("leaderboardShortCode", "UNKNOWN"));
    auto count = intField(r.body, "entryCount").orDefault(10);
    if (!count || *count < 1 || *count > 100)
        return fail(r, err("entryCount", "INVALID"));
    std::string attribute = rules::scoreAttribute(*board);
    Json data = Json::array();
    for (const auto& row : storage_.top(*board, static_cast<int>(*count))) {
        Json e = Json::object();
        e["rank"] = row.rank;
        e["userId"] = row.userId;
        e["userName"] = row.userName;
        e[attribute] = row.score;
        data.push_back(std::move(e));
    }
    answer(r, Json{{"leaderboardShortCode", *board}, {"data", std::move(data)}});
}

void GameService::leaderboardEntries(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    const auto* boards = field(r.body, "leaderboards");
    if (!boards)
        return fail(r, err("leaderboards", "REQUIRED"));
    if (!boards->is_array() || boards->empty() || boards->size() > 6) {
        return fail(r, err("leaderboards", "INVALID"));
    }
    // Layout per board: {"userId":..., "<attribute>": n, "rank": r}. The game reads it by
    // splitting the text at commas: the opening segment names the user and is skipped, the
    // score is not the last member, and "rank" is.
    Json body = Json::object();
    for (const auto& b : *boards) {
        if (!b.is_string())
            return fail(r, err("leaderboards", "INVALID"));
        std::string board = b.get<std::string>();
        if (!rules::isSingleBoard(board) && !rules::isMultiBoard(board)) {
            return fail(r, err("leaderboards", "UNKNOWN"));
        }
        auto e = storage_.entry(board, c->userId);
        if (!e)
            continue;
        Json entry = Json::object();
        entry["userId"] = e->userId;
        entry[rules::scoreAttribute(board)] = e->score;
        entry["rank"] = e->rank;
        body[board] = std::move(entry);
    }
    answer(r, std::move(body));
}

// ---- custom events ----

void GameService::eventAnswer(const Request& r, const std::string& key, Json scriptData) {
    answer(r, Json{{"eventKey", key}, {"scriptData", std::move(scriptData)}});
}

void GameService::event(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    auto keyField = stringField(r.body, "eventKey");
    if (!keyField)
        return fail(r, err("eventKey", keyField.reason()));
    const std::string key = *keyField;
    const auto* attrs = field(r.body, "attributes");
    static const nlohmann::json kEmpty = nlohmann::json::object();
    if (attrs && !attrs->is_object())
        return fail(r, err("attributes", "INVALID"));
    const nlohmann::json& a = attrs ? *attrs : kEmpty;
    const std::string user = c->userId;
    int64_t now = clock_();

    if (key == "checkVersion") {
        auto version = numberField(a, "versionId");
        if (!version)
            return fail(r, err("versionId", version.reason()));
        return eventAnswer(
            r, key, Json{{"allowed", *version >= static_cast<double>(config_.minClientVersion)}});
    }
    if (key == "diamondHandler") {
        auto amount = intField(a, "amount");
        if (!amount || *amount < 0)
            return fail(r, err("amount", amount.reason()));
        auto account = storage_.accountById(user);
        if (!account)
            return fail(r, err("authentication", "NOTAUTHORIZED"));
        if (*amount > 0) {
            // Nobody can have earned more than the best possible play since the last credit;
            // a refused amount stays in the game's buffer and is offered again later.
            double seconds = static_cast<double>(now - account->diamondClockMs) / 1000.0;
            if (*amount > rules::maxDiamondsWithin(seconds)) {
                return fail(r, err("amount", "NOT_EARNED"));
            }
            storage_.creditDiamonds(user, *amount, now);
        }
        return eventAnswer(r, key, Json{{"diamonds", account->diamonds + *amount}});
    }
    if (key == "getPlayerFriends") {
        // {"friendsList":{"<id>":{"displayName":"<name>"},...}}: the game cuts the text at
        // fixed offsets, so the member name stays exactly eleven characters long.
        Json list = Json::object();
        for (const auto& f : storage_.friends(user))
            list[f.userId] = Json{{"displayName", f.displayName}};
        return eventAnswer(r, key, Json{{"friendsList", std::move(list)}});
    }
    if (key == "onlineStatus") {
        auto other = stringField(a, "friend");
        if (!other)
            return fail(r, err("friend", other.reason()));
        if (storage_.friendState(user, *other) != FriendState::Friends) {
            return fail(r, err("friend", "NOT_FRIEND"));
        }
        return eventAnswer(r, key, Json{{"online", online_.count(*other) != 0}});
    }
    if (key == "findPlayers") {
        auto name = stringField(a, "userName");
        if (!name)
            return fail(r, err("userName", name.reason()));
        auto found = name->size() <= kMaxNameLength ? storage_.accountByName(*name) : std::nullopt;
        if (!found)
            return fail(r, err("userName", "NOT_FOUND"));
        // The game takes the fifth comma-separated segment, cuts 5 characters in front and 4
        // behind: the id must be the last member, closing three objects.
        return eventAnswer(
            r, key,
            Json{{"player", Json{{"displayName", found->displayName}, {"id", found->userId}}}});
    }
    if (key == "friendRequest" || key == "acceptFriendRequest") {
        auto other = stringField(a, "player_id");
        if (!other)
            return fail(r, err("player_id", other.reason()));
        if (*other == user)
            return fail(r, err("player_id", "SELF"));
        if (!storage_.accountById(*other))
            return fail(r, err("player_id", "NOT_FOUND"));
        FriendState state = storage_.friendState(user, *other);
        if (state == FriendState::Friends)
            return fail(r, err("player_id", "already friends"));
        if (key == "friendRequest") {
            if (state == FriendState::RequestSent) {
                return fail(r, err("player_id", "request already made"));
            }
            // Asking someone who already asked you is the same as accepting.
            if (state == FriendState::RequestReceived) {
                storage_.acceptFriendRequest(*other, user);
                return eventAnswer(r, key, Json{{"status", "friends"}});
            }
            storage_.addFriendRequest(user, *other, now);
            return eventAnswer(r, key, Json{{"status", "sent"}});
        }
        if (state != FriendState::RequestReceived || !storage_.acceptFriendRequest(*other, user)) {
            return fail(r, err("player_id", "NO_REQUEST"));
        }
        return eventAnswer(r, key, Json{{"status", "friends"}});
    }
    if (key == "removeFriend") {
        // Only the signed-in player's own friendships: the remover is the session's player,
        // and the request names just the friend to let go.
        auto other = stringField(a, "player_id");
        if (!other)
            return fail(r, err("player_id", other.reason()));
        if (!storage_.removeFriend(user, *other))
            return fail(r, err("player_id", "NOT_FRIEND"));
        return eventAnswer(r, key, Json{{"status", "removed"}});
    }
    if (key == "getFriendRequests") {
        Json list = Json::array();
        for (const auto& f : storage_.incomingFriendRequests(user)) {
            list.push_back(Json{{"id", f.userId}, {"displayName", f.displayName}});
        }
        return eventAnswer(r, key, Json{{"requests", std::move(list)}});
    }
    if (rules::isSingleBoard(key)) {
        auto wave = intField(a, key.c_str());
        if (!wave || *wave < 0 || *wave > kMaxWave)
            return fail(r, err(key, wave.reason()));
        auto seconds = numberField(a, "time");
        if (!seconds)
            return fail(r, err("time", seconds.reason()));
        if (!rules::gameTimeChecksOut(*seconds, *wave))
            return fail(r, err(key, "IMPLAUSIBLE"));
        storage_.submitBest(key, user, *wave, now);
        auto e = storage_.entry(key, user);
        return eventAnswer(r, key, Json{{"best", e ? e->score : *wave}});
    }
    if (rules::isMultiBoard(key)) {
        std::string attribute = rules::scoreAttribute(key);
        if (auto change = intField(a, attribute.c_str()); !change)
            return fail(r, err(attribute, change.reason()));
        // The rating moved when the relay saw the match end; the game's own figure is not
        // trusted. This acknowledges a match that was really played on that board.
        bool inMatch = false;
        for (const auto& [id, m] : activeMatches_) {
            if (m.board == key && (m.player1 == user || m.player2 == user))
                inMatch = true;
        }
        if (!inMatch && !storage_.hasFinishedMatch(user, key)) {
            return fail(r, err(attribute, "NO_RECORDED_MATCH"));
        }
        auto e = storage_.entry(key, user);
        return eventAnswer(r, key, Json{{"rating", e ? e->score : 0}});
    }
    if (key == "leaveChallenge" || key == "endChallenge") {
        auto id = stringField(a, "challengeId");
        if (!id)
            return fail(r, err("challengeId", id.reason()));
        auto it = challenges_.find(*id);
        if (it == challenges_.end() ||
            (it->second.challengerId != user && it->second.challengedId != user)) {
            return fail(r, err("challengeId", "UNKNOWN"));
        }
        if (key == "endChallenge")
            it->second.state = ChallengeState::Ended;
        return eventAnswer(r, key, Json::object());
    }
    if (key == "leaveMatch") {
        auto player = stringField(a, "playerid");
        auto match = stringField(a, "matchid");
        if (!player)
            return fail(r, err("playerid", player.reason()));
        if (!match)
            return fail(r, err("matchid", match.reason()));
        // Only the player themself can leave; the id in the request is checked, not believed.
        if (*player != user)
            return fail(r, err("playerid", "NOT_YOU"));
        auto record = storage_.match(*match);
        if (!record || (record->player1 != user && record->player2 != user)) {
            return fail(r, err("matchid", "UNKNOWN"));
        }
        if (relay_.revoke)
            relay_.revoke(*match, user);
        return eventAnswer(r, key, Json::object());
    }
    fail(r, err("eventKey", "UNKNOWN"));
}

// ---- matchmaking ----

void GameService::cancelSearch(const std::string& userId) {
    auto s = searchOf_.find(userId);
    if (s == searchOf_.end())
        return;
    searches_.erase(s->second);
    searchOf_.erase(s);
}

void GameService::matchmaking(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    auto code = stringField(r.body, "matchShortCode");
    if (!code)
        return fail(r, err("matchShortCode", code.reason()));
    auto expectedSkill = rules::skillOfMatchCode(*code);
    if (!expectedSkill)
        return fail(r, err("matchShortCode", "UNKNOWN"));
    auto action = stringField(r.body, "action").orDefault("");
    if (!action)
        return fail(r, err("action", action.reason()));
    if (*action == "cancel") {
        auto s = searchOf_.find(c->userId);
        if (s != searchOf_.end() && searches_.at(s->second).code == *code)
            cancelSearch(c->userId);
        return answer(r, Json::object());
    }
    if (!action->empty())
        return fail(r, err("action", "UNKNOWN"));
    auto skill = intField(r.body, "skill");
    if (!skill || *skill != *expectedSkill)
        return fail(r, err("skill", skill.reason()));
    // Refused rather than read as no group: a mistyped group must not land in the public pool.
    auto chosenGroup = stringField(r.body, "matchGroup").orDefault("");
    if (!chosenGroup)
        return fail(r, err("matchGroup", chosenGroup.reason()));
    const std::string& group = *chosenGroup;
    if (!group.empty()) {
        // A private group is a started challenge, and only its two players get in.
        auto ch = challenges_.find(group);
        if (ch == challenges_.end() || ch->second.state != ChallengeState::Started ||
            (ch->second.challengerId != c->userId && ch->second.challengedId != c->userId)) {
            return fail(r, err("matchGroup", "NOT_ALLOWED"));
        }
    }
    answer(r, Json::object());
    findOpponent(r.client, *c, *code, group, *skill);
}

void GameService::findOpponent(uint64_t clientId, Client& c, const std::string& code,
                               const std::string& group, int64_t skill) {
    cancelSearch(c.userId);
    for (auto it = searches_.begin(); it != searches_.end(); ++it) {
        Search& s = it->second;
        if (s.code != code || s.group != group || s.skill != skill || s.userId == c.userId) {
            continue;
        }
        std::string board = rules::boardOfMatchCode(code);
        if (!group.empty())
            board = rules::boardOfChallengeMessage(challenges_.at(group).message);
        startMatch(s, clientId, c, board);
        searchOf_.erase(s.userId);
        searches_.erase(it);
        return;
    }
    uint64_t id = nextSearch_++;
    auto timer = std::make_unique<boost::asio::steady_timer>(io_);
    timer->expires_after(
        std::chrono::milliseconds(static_cast<int64_t>(config_.matchTimeoutSeconds * 1000)));
    auto alive = alive_;
    std::string userId = c.userId;
    timer->async_wait([this, alive, id, userId, code](const boost::system::error_code& ec) {
        if (ec || !*alive)
            return;
        auto s = searches_.find(id);
        if (s == searches_.end())
            return;
        searches_.erase(s);
        searchOf_.erase(userId);
        push(userId, Json{{"push", "matchNotFound"}, {"matchShortCode", code}});
    });
    searches_.emplace(id, Search{clientId, c.userId, code, group, skill, std::move(timer)});
    searchOf_[c.userId] = id;
}

void GameService::startMatch(Search& waiting, uint64_t, Client& c, const std::string& board) {
    auto first = storage_.accountById(waiting.userId);
    if (!first)
        return;
    MatchRecord record{randomHex(12), board, waiting.userId, c.userId, clock_()};
    // Recorded before anyone hears of it, so a rating can always find its match.
    storage_.createMatch(record);
    // Matches that never filled up on the relay get no result; forget them after a while.
    for (auto it = activeMatches_.begin(); it != activeMatches_.end();) {
        if (record.createdMs - it->second.createdMs > kForgetMatchAfterMs) {
            it = activeMatches_.erase(it);
        } else {
            ++it;
        }
    }
    activeMatches_[record.matchId] = {board, waiting.userId, c.userId, record.createdMs};
    RelayMatchSetup setup{
        record.matchId,
        {RelaySeatSetup{waiting.userId, randomHex(24)}, RelaySeatSetup{c.userId, randomHex(24)}}};
    Json participants = Json::array({
        Json{{"id", waiting.userId}, {"displayName", first->displayName}, {"peerId", 1}},
        Json{{"id", c.userId}, {"displayName", c.displayName}, {"peerId", 2}},
    });
    auto message = [&](const std::string& token) {
        return Json{{"push", "matchFound"},
                    {"matchId", record.matchId},
                    {"matchShortCode", waiting.code},
                    {"matchGroup", waiting.group},
                    {"host", relayHost_},
                    {"port", relayPort_},
                    {"accessToken", token},
                    {"participants", participants}};
    };
    Json m1 = message(setup.seats[0].accessToken);
    Json m2 = message(setup.seats[1].accessToken);
    if (relay_.openMatch)
        relay_.openMatch(std::move(setup));
    push(waiting.userId, m1);
    push(c.userId, m2);
}

void GameService::matchOutcome(const RelayOutcome& outcome) {
    activeMatches_.erase(outcome.matchId);
    try {
        openBatch();
        storage_.atomically([&] {
            storage_.finishMatch(outcome.matchId, outcome.winnerId, outcome.loserId, clock_());
        });
    } catch (const std::exception& e) {
        std::cerr << "recording match " << outcome.matchId << " failed: " << e.what() << '\n';
    }
}

// ---- challenges ----

GameService::Json GameService::challengeIssued(const Challenge& ch) const {
    return Json{{"push", "challengeIssued"},
                {"challengeId", ch.id},
                {"challengerId", ch.challengerId},
                {"challengerName", ch.challengerName},
                {"message", ch.message}};
}

void GameService::expireChallenges() {
    int64_t now = clock_();
    for (auto it = challenges_.begin(); it != challenges_.end();) {
        if (it->second.endsMs <= now) {
            it = challenges_.erase(it);
        } else {
            ++it;
        }
    }
}

void GameService::createChallenge(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    auto code = stringField(r.body, "challengeShortCode");
    if (!code)
        return fail(r, err("challengeShortCode", code.reason()));
    if (*code != "friendChallenge")
        return fail(r, err("challengeShortCode", "UNKNOWN"));
    const auto* users = field(r.body, "usersToChallenge");
    if (!users)
        return fail(r, err("usersToChallenge", "REQUIRED"));
    if (!users->is_array() || users->size() != 1 || !(*users)[0].is_string()) {
        return fail(r, err("usersToChallenge", "INVALID"));
    }
    std::string target = (*users)[0].get<std::string>();
    if (target == c->userId)
        return fail(r, err("usersToChallenge", "SELF"));
    if (!storage_.accountById(target))
        return fail(r, err("usersToChallenge", "NOT_FOUND"));
    auto message = stringField(r.body, "message").orDefault("");
    if (!message || message->size() > kMaxChallengeMessage)
        return fail(r, err("message", "INVALID"));
    auto expiry = intField(r.body, "expirySeconds").orDefault(120);
    auto end = intField(r.body, "endSeconds").orDefault(3 * 3600);
    if (!expiry || *expiry < 1 || *expiry > 3600)
        return fail(r, err("expirySeconds", "INVALID"));
    if (!end || *end < *expiry || *end > int64_t{24} * 3600)
        return fail(r, err("endSeconds", "INVALID"));
    expireChallenges();
    int64_t now = clock_();
    Challenge ch{randomHex(12),        c->userId,         c->displayName,        target, *message,
                 now + *expiry * 1000, now + *end * 1000, ChallengeState::Issued};
    challenges_[ch.id] = ch;
    answer(r, Json{{"challengeInstanceId", ch.id}});
    push(target, challengeIssued(ch));
}

void GameService::acceptChallenge(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    auto id = stringField(r.body, "challengeInstanceId");
    if (!id)
        return fail(r, err("challengeInstanceId", id.reason()));
    expireChallenges();
    auto it = challenges_.find(*id);
    if (it == challenges_.end() || it->second.challengedId != c->userId) {
        return fail(r, err("challengeInstanceId", "UNKNOWN"));
    }
    Challenge& ch = it->second;
    if (ch.state != ChallengeState::Issued)
        return fail(r, err("challengeInstanceId", "NOT_OPEN"));
    if (ch.expiresMs <= clock_())
        return fail(r, err("challengeInstanceId", "EXPIRED"));
    ch.state = ChallengeState::Started;
    answer(r, Json{{"challengeInstanceId", ch.id}});
    Json started{{"push", "challengeStarted"}, {"challengeId", ch.id}, {"message", ch.message}};
    push(ch.challengerId, started);
    push(ch.challengedId, started);
}

void GameService::declineChallenge(Request& r) {
    Client* c = authed(r);
    if (!c)
        return;
    auto id = stringField(r.body, "challengeInstanceId");
    if (!id)
        return fail(r, err("challengeInstanceId", id.reason()));
    auto it = challenges_.find(*id);
    if (it == challenges_.end() || it->second.challengedId != c->userId) {
        return fail(r, err("challengeInstanceId", "UNKNOWN"));
    }
    if (it->second.state != ChallengeState::Issued) {
        return fail(r, err("challengeInstanceId", "NOT_OPEN"));
    }
    it->second.state = ChallengeState::Declined;
    answer(r, Json{{"challengeInstanceId", *id}});
}

}  // namespace kw::server
