// The fake back-end's model and its request log.
#include "platform/backend/fake_backend.h"

#include <algorithm>
#include <cctype>

#include "platform/backend/backend_wire.h"

namespace kw {

namespace {

using wire::Json;

// Turns a user name into the key used by accounts_ and user_, so "Anna" and "ANNA" find the same
// account. The parameter is a copy, which leaves the caller's spelling intact for the default
// display name.
std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Builds a success answer by laying the keys of `body` over the "answer" marker. With no argument
// the result is just {"answer":"fake"}, an answer with no "error" key.
std::string ok(Json body = Json::object()) {
    Json out{{"answer", "fake"}};
    for (auto& [k, v] : body.items())
        out[k] = v;
    return out.dump();
}

// Builds a failure answer in which the field is the key and the reason its value: error("DETAILS",
// "LOCKED") gives {"answer":"fake","error":{"DETAILS":"LOCKED"}}.
std::string error(const std::string& field, const std::string& reason) {
    return Json{{"answer", "fake"}, {"error", Json{{field, reason}}}}.dump();
}

// This table is both the price list and the list of goods that exist: buyVirtualGood() refuses a
// code that is not in it, and accountDetails() reports exactly these keys. A new good therefore
// needs only an entry here.
const std::map<std::string, int64_t>& prices() {
    static const std::map<std::string, int64_t> kPrices = {
        {"orc", 1000}, {"nature", 2000}, {"undead", 3000}, {"prophet", 5000}, {"randomteam", 5000}};
    return kPrices;
}

}  // namespace

FakeBackend::FakeBackend() = default;

// Stores the account under its lower-case name and replaces one already there; registerAccount()
// checks for a taken name first. The returned reference stays valid when other accounts are added,
// because std::map does not move its elements, so a test can go on to set diamonds or goods
// through it.
FakeBackend::Account& FakeBackend::addAccount(const std::string& userName,
                                              const std::string& password,
                                              const std::string& displayName) {
    Account a;
    // The counter is shared with createChallenge(), so after one account "fake-user-1" the first
    // challenge is "fake-challenge-2". Tests should read ids from the answers rather than assume
    // separate numbering.
    a.userId = "fake-user-" + std::to_string(nextId_++);
    a.password = password;
    a.displayName = displayName.empty() ? userName : displayName;
    return accounts_[lower(userName)] = a;
}

// Returns null for an unknown name. The lookup lowers the name itself, so callers may pass either
// the spelling a player typed or the already lowered user_.
FakeBackend::Account* FakeBackend::account(const std::string& userName) {
    auto it = accounts_.find(lower(userName));
    return it == accounts_.end() ? nullptr : &it->second;
}

void FakeBackend::unlock(const std::string& userName) {
    if (Account* a = account(userName))
        a->failedLogins = 0;
}

// Friendship is kept on both sides, and removeFriend in logEvent() relies on that when it erases
// both entries. Unknown names and befriending oneself are ignored, and repeating a pair changes
// nothing because the ids are held in sets.
void FakeBackend::befriend(const std::string& userName, const std::string& otherUserName) {
    Account* a = account(userName);
    Account* b = account(otherUserName);
    if (!a || !b || a == b)
        return;
    a->friends.insert(b->userId);
    b->friends.insert(a->userId);
}

// Accounts are keyed by name while friend lists hold user ids, so this walks the whole map. Null
// means that no account has the id.
FakeBackend::Account* FakeBackend::accountById(const std::string& userId) {
    for (auto& [name, a] : accounts_)
        if (a.userId == userId)
            return &a;
    return nullptr;
}

// Answers queue up separately for each key and handle() takes one per request, so two calls for
// "authenticate" script the next two logins and the third goes back to the model.
void FakeBackend::answerNext(const std::string& key, std::string jsonText) {
    scripted_[key].push_back(std::move(jsonText));
}

// The lambda holds its own copy of the message, so the caller's object may be gone by the time
// poll() delivers it. Pushes share inbox_ with request answers, so both come out in the order they
// were queued.
void FakeBackend::push(const MatchFoundMessage& m) {
    inbox_.push_back([this, m] { deliver(m); });
}
void FakeBackend::push(const MatchNotFoundMessage& m) {
    inbox_.push_back([this, m] { deliver(m); });
}
void FakeBackend::push(const ChallengeIssuedMessage& m) {
    inbox_.push_back([this, m] { deliver(m); });
}
void FakeBackend::push(const ChallengeStartedMessage& m) {
    inbox_.push_back([this, m] { deliver(m); });
}

std::vector<FakeBackend::SentRequest> FakeBackend::sent(const std::string& name) const {
    std::vector<SentRequest> out;
    for (const auto& r : sent_) {
        if (r.name == name)
            out.push_back(r);
    }
    return out;
}

// The queue is moved out before any of it runs, because a callback may send a request or push a
// message and so append to inbox_. Growing the vector during the loop would invalidate the
// iteration. Work added this way waits for the next poll().
void FakeBackend::poll() {
    auto work = std::move(inbox_);
    inbox_.clear();
    for (auto& f : work)
        f();
}

// The common path of the requests that have an answer. The answer text is chosen and parsed during
// the call, so changes to the model are visible at once, while `done` runs only from poll(). Since
// `model` is called before this returns, the callers' lambdas may capture their arguments by
// reference.
template <typename T>
void FakeBackend::handle(const std::string& key, const std::string& requestText,
                         const std::function<std::string()>& model, T (*parse)(const std::string&),
                         Callback<T> done) {
    // Logged before the answer is chosen, so sent() also shows requests made while the back-end is
    // unavailable.
    sent_.push_back({key, requestText});
    std::string text;
    auto s = scripted_.find(key);
    // Being unavailable comes before scripted answers and does not use them up; they are still
    // queued once setAvailable(true) is called.
    if (!available_) {
        text = error("connection", "UNAVAILABLE");
    } else if (s != scripted_.end() && !s->second.empty()) {
        // A scripted answer replaces the model entirely, side effects included: a scripted
        // successful login does not set user_, and a scripted purchase takes no diamonds.
        text = std::move(s->second.front());
        s->second.pop_front();
    } else {
        text = model();
    }
    T answer = parse(text);
    // Without a callback nothing is queued, but the request has still been logged and the model
    // has still run.
    if (done)
        inbox_.push_back([done, answer = std::move(answer)] { done(answer); });
}

void FakeBackend::authenticate(const std::string& userName, const std::string& password,
                               Callback<AuthenticationResponse> done) {
    Json req{{"request", "authenticate"}, {"userName", userName}, {"password", password}};
    handle<AuthenticationResponse>(
        "authenticate", req.dump(),
        [&]() -> std::string {
            Account* a = account(userName);
            if (!a)
                return error("DETAILS", "UNRECOGNISED");
            // Checked before the password, so a locked account refuses even the right one. With
            // the default of 5 attempts, five wrong passwords each answer UNRECOGNISED and the
            // sixth login answers LOCKED, until unlock() resets the count.
            if (a->failedLogins >= lockoutAttempts_)
                return error("DETAILS", "LOCKED");
            if (a->password != password) {
                ++a->failedLogins;
                return error("DETAILS", "UNRECOGNISED");
            }
            // Only failures in a row count towards the lock, so a success starts the count again
            // from zero.
            a->failedLogins = 0;
            user_ = lower(userName);
            // The token is derived from the user id alone, which lets resumeSession() recognise it
            // without storing any sessions.
            return ok(Json{{"userId", a->userId},
                           {"displayName", a->displayName},
                           {"authToken", "fake-token-" + a->userId}});
        },
        wire::authentication, std::move(done));
}

void FakeBackend::resumeSession(const std::string& authToken,
                                Callback<AuthenticationResponse> done) {
    Json req{{"request", "resume"}, {"authToken", authToken}};
    handle<AuthenticationResponse>(
        "resume", req.dump(),
        [&]() -> std::string {
            // Rebuilds each account's token and compares. For user id "fake-user-1" the match is
            // "fake-token-fake-user-1". Neither an earlier login nor the failed-login count
            // matters here.
            for (auto& [name, a] : accounts_) {
                if (authToken == "fake-token-" + a.userId) {
                    // The map key is already in lower case, which is the form user_ must have.
                    user_ = name;
                    return ok(Json{{"userId", a.userId}, {"displayName", a.displayName}});
                }
            }
            return error("authToken", "INVALID");
        },
        wire::authentication, std::move(done));
}

// Creates the account but leaves user_ alone, so the new player still has to authenticate. The
// checks run from empty name to empty password to taken name, and only the first failure is
// reported.
void FakeBackend::registerAccount(const std::string& displayName, const std::string& password,
                                  const std::string& userName,
                                  Callback<RegistrationResponse> done) {
    Json req{{"request", "register"},
             {"userName", userName},
             {"password", password},
             {"displayName", displayName}};
    handle<RegistrationResponse>(
        "register", req.dump(),
        [&]() -> std::string {
            if (userName.empty())
                return error("userName", "INVALID");
            if (password.empty())
                return error("password", "INVALID");
            if (account(userName))
                return error("USERNAME", "TAKEN");
            Account& a = addAccount(userName, password, displayName);
            return ok(Json{{"userId", a.userId}, {"displayName", a.displayName}});
        },
        wire::registration, std::move(done));
}

void FakeBackend::accountDetails(Callback<AccountDetailsResponse> done) {
    handle<AccountDetailsResponse>(
        "accountDetails", Json{{"request", "accountDetails"}}.dump(),
        [&]() -> std::string {
            // An empty user_ means nobody is logged in. The lookup can also come back null, so
            // both cases end in the same NOTAUTHORIZED answer.
            Account* a = user_.empty() ? nullptr : account(user_);
            if (!a)
                return error("authentication", "NOTAUTHORIZED");
            Json goods = Json::object();
            for (const auto& [good, price] : prices()) {
                // The count() test keeps operator[] from inserting a zero entry into the account
                // for each good it does not own. Goods not owned are still listed, with 0.
                goods[good] = a->goods.count(good) ? a->goods[good] : 0;
            }
            return ok(Json{{"userId", a->userId},
                           {"displayName", a->displayName},
                           {"currencies", Json{{"diamonds", a->diamonds}}},
                           {"virtualGoods", goods}});
        },
        wire::accountDetails, std::move(done));
}

// Events are logged and scripted under their own event key, not under a common name, so
// answerNext("diamondHandler", ...) affects only that event. All of them, the version check
// included, need a logged-in account.
void FakeBackend::logEvent(const std::string& eventKey, const EventAttributes& attributes,
                           Callback<BackendResponse> done) {
    Json req = wire::eventRequest(eventKey, attributes);
    handle<BackendResponse>(
        eventKey, req.dump(),
        [&]() -> std::string {
            Account* a = user_.empty() ? nullptr : account(user_);
            if (!a)
                return error("authentication", "NOTAUTHORIZED");
            const Json& attrs = req["attributes"];
            Json base{{"eventKey", eventKey}};
            // A missing or non-numeric versionId gives allowed = false rather than an error. The
            // minimum itself is allowed: with setMinimumVersion(12), version 12 passes and 11 does
            // not.
            if (eventKey == "checkVersion") {
                bool allowed =
                    attrs.contains("versionId") && attrs["versionId"].is_number() &&
                    attrs["versionId"].get<double>() >= static_cast<double>(minimumVersion_);
                base["scriptData"] = Json{{"allowed", allowed}};
                return ok(base);
            }
            // Only adds diamonds; spending goes through buyVirtualGood(). An amount of 0 is
            // accepted and simply reports the balance, while fractions and negative numbers are
            // refused before anything changes.
            if (eventKey == "diamondHandler") {
                if (!attrs.contains("amount") || !attrs["amount"].is_number_integer() ||
                    attrs["amount"].get<int64_t>() < 0) {
                    return error("amount", "INVALID");
                }
                a->diamonds += attrs["amount"].get<int64_t>();
                base["scriptData"] = Json{{"diamonds", a->diamonds}};
                return ok(base);
            }
            if (eventKey == "getPlayerFriends") {
                // Laid out as the server does: the game cuts this text at fixed offsets.
                Json list = Json::object();
                for (const std::string& id : a->friends)
                    if (Account* f = accountById(id))
                        list[id] = Json{{"displayName", f->displayName}};
                base["scriptData"] = Json{{"friendsList", std::move(list)}};
                return ok(base);
            }
            if (eventKey == "removeFriend") {
                if (!attrs.contains("player_id") || !attrs["player_id"].is_string())
                    return error("player_id", "REQUIRED");
                const std::string id = attrs["player_id"].get<std::string>();
                Account* f = accountById(id);
                // The erase runs only when the other account exists, and its result tells whether
                // the two were friends, so this one condition both tests and removes this side of
                // the friendship.
                if (!f || a->friends.erase(id) == 0)
                    return error("player_id", "NOT_FRIEND");
                f->friends.erase(a->userId);
                base["scriptData"] = Json{{"status", "removed"}};
                return ok(base);
            }
            // Any other event key succeeds with empty script data, so the game can log events that
            // the model has no rules for.
            base["scriptData"] = Json::object();
            return ok(base);
        },
        wire::response, std::move(done));
}

// All checks come before the first change, so a refused purchase leaves diamonds and goods as they
// were.
void FakeBackend::buyVirtualGood(const std::string& shortCode, int quantity,
                                 const std::string& currencyShortCode,
                                 Callback<BackendResponse> done) {
    Json req{{"request", "buyVirtualGood"},
             {"shortCode", shortCode},
             {"quantity", quantity},
             {"currencyShortCode", currencyShortCode}};
    handle<BackendResponse>(
        "buyVirtualGood", req.dump(),
        [&]() -> std::string {
            Account* a = user_.empty() ? nullptr : account(user_);
            if (!a)
                return error("authentication", "NOTAUTHORIZED");
            auto price = prices().find(shortCode);
            if (price == prices().end())
                return error("shortCode", "UNKNOWN");
            if (quantity != 1)
                return error("quantity", "INVALID");
            if (currencyShortCode != "diamonds")
                return error("currencyShortCode", "INVALID");
            // Each good can be bought once, which is also why a quantity other than 1 is refused
            // above.
            if (a->goods[shortCode] > 0)
                return error("shortCode", "ALREADY_OWNED");
            // Having exactly the price is enough: 5000 diamonds buy "prophet" and leave 0, while
            // 4999 answer INSUFFICIENT_FUNDS.
            if (a->diamonds < price->second)
                return error("currency", "INSUFFICIENT_FUNDS");
            a->diamonds -= price->second;
            a->goods[shortCode] = 1;
            return ok(Json{{"currencies", Json{{"diamonds", a->diamonds}}}});
        },
        wire::response, std::move(done));
}

// Only acknowledges the request. No opponent is looked for, so a test has to push() the
// match-found or match-not-found message itself.
void FakeBackend::matchmaking(const MatchmakingRequest& request, Callback<BackendResponse> done) {
    handle<BackendResponse>(
        "matchmaking", wire::matchmakingRequest(request).dump(), [] { return ok(); },
        wire::response, std::move(done));
}

// Each call gives a fresh instance id, but no challenge is stored; accepting or declining below
// therefore succeeds for any id.
void FakeBackend::createChallenge(const ChallengeRequest& request,
                                  Callback<ChallengeResponse> done) {
    handle<ChallengeResponse>(
        "createChallenge", wire::challengeRequest(request).dump(),
        [&] {
            return ok(Json{{"challengeInstanceId", "fake-challenge-" + std::to_string(nextId_++)}});
        },
        wire::challenge, std::move(done));
}

void FakeBackend::acceptChallenge(const std::string& id, Callback<BackendResponse> done) {
    handle<BackendResponse>(
        "acceptChallenge", Json{{"request", "acceptChallenge"}, {"challengeInstanceId", id}}.dump(),
        [] { return ok(); }, wire::response, std::move(done));
}

void FakeBackend::declineChallenge(const std::string& id, Callback<BackendResponse> done) {
    handle<BackendResponse>(
        "declineChallenge",
        Json{{"request", "declineChallenge"}, {"challengeInstanceId", id}}.dump(),
        [] { return ok(); }, wire::response, std::move(done));
}

// Echoes the board's code with an empty list, whatever entryCount asks for. Tests that need rows
// script them with answerNext("leaderboardData", ...).
void FakeBackend::leaderboardData(const std::string& board, int entryCount,
                                  Callback<LeaderboardDataResponse> done) {
    Json req{{"request", "leaderboardData"},
             {"leaderboardShortCode", board},
             {"entryCount", entryCount}};
    handle<LeaderboardDataResponse>(
        "leaderboardData", req.dump(),
        [&] {
            return ok(Json{{"leaderboardShortCode", board}, {"data", Json::array()}});
        },
        wire::leaderboardData, std::move(done));
}

void FakeBackend::leaderboardEntries(const std::vector<std::string>& boards,
                                     Callback<BackendResponse> done) {
    Json req{{"request", "leaderboardEntries"}, {"leaderboards", boards}};
    handle<BackendResponse>(
        "leaderboardEntries", req.dump(), [] { return ok(); }, wire::response, std::move(done));
}

// Has no callback and so bypasses handle(): it is logged as "logout", takes no scripted answer,
// and ends the session at once even when the back-end is unavailable.
void FakeBackend::logOut() {
    sent_.push_back({"logout", Json{{"request", "logout"}}.dump()});
    user_.clear();
}

}  // namespace kw
