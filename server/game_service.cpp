// The envelope, the batch and the dispatch of every request; see docs/protocol.md.
#include "server/game_service.h"

#include <boost/asio/post.hpp>
#include <iostream>

#include "server/db/sql_database.h"

namespace kw::server {

// Routes each client message through handleText and dispatch to a domain object, with custom
// events taking a second lookup in event(). The first piece of work in a loop turn opens a storage
// batch and posts its flush; until that flush commits, sendText holds outgoing texts in outbox_.
// The domains reply through this object's Replies methods and hold references to one another, so
// they are built in dependency order. Everything here must run on the io_ loop, because the batch
// flag, the outbox and the domains are shared without locks.
GameService::GameService(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
                         PasswordHasher& hasher, RelayBridge relay, Clock clock)
    : io_(io),
      storage_(storage),
      sessions_(io, config, storage, hasher, *this, clock),
      wallet_(storage, *this, sessions_),
      scores_(storage, *this, sessions_, wallet_, clock),
      social_(config, storage, *this, sessions_, clock),
      matchmaking_(io, config, storage, *this, sessions_, social_, wallet_, std::move(relay),
                   clock) {
    // Sessions is built before the domains that react to logins and departures, so it reaches them
    // through these callbacks instead of constructor arguments.
    sessions_.onLogin = [this](uint64_t id, const std::string& user) {
        social_.deliverInvitations(id, user);
    };
    sessions_.onLeave = [this](uint64_t id, const std::string& user) {
        matchmaking_.connectionLeft(id, user);
    };

    // Binds a domain's member function to that domain by reference; the domains are members of
    // this object, so the table entries never outlive them.
    auto on = [this](auto member, auto& domain) {
        return [member, &domain](Request& r) { (domain.*member)(r); };
    };
    requests_ = {
        {"register", on(&Sessions::registerAccount, sessions_)},
        {"authenticate", on(&Sessions::authenticate, sessions_)},
        {"resume", on(&Sessions::resume, sessions_)},
        {"logout", on(&Sessions::logout, sessions_)},
        {"accountDetails", on(&Sessions::accountDetails, sessions_)},
        {"buyVirtualGood", on(&Wallet::buyVirtualGood, wallet_)},
        {"leaderboardData", on(&Scores::leaderboardData, scores_)},
        {"leaderboardEntries", on(&Scores::leaderboardEntries, scores_)},
        {"matchmaking", on(&Matchmaking::matchmaking, matchmaking_)},
        {"createChallenge", on(&Social::createChallenge, social_)},
        {"acceptChallenge", on(&Social::acceptChallenge, social_)},
        {"declineChallenge", on(&Social::declineChallenge, social_)},
        {"event", [this](Request& r) { event(r); }},
    };

    using A = const nlohmann::json&;
    using S = const std::string&;
    // Each entry passes on just the arguments its domain needs. The user comes from the connection
    // in event(), not from the message, so a client can't name somebody else as the sender.
    events_ = {
        {"checkVersion", [this](const Request& r, S, S, A a) { sessions_.checkVersion(r, a); }},
        {"diamondHandler", [this](const Request& r, S, S u, A a) { wallet_.claim(r, u, a); }},
        {"getPlayerFriends", [this](const Request& r, S, S u, A) { social_.friendsList(r, u); }},
        {"onlineStatus", [this](const Request& r, S, S u, A a) { social_.onlineStatus(r, u, a); }},
        {"findPlayers", [this](const Request& r, S, S, A a) { social_.findPlayers(r, a); }},
        {"removeFriend", [this](const Request& r, S, S u, A a) { social_.removeFriend(r, u, a); }},
        {"getFriendRequests",
         [this](const Request& r, S, S u, A) { social_.friendRequests(r, u); }},
        {"leaveMatch", [this](const Request& r, S, S u, A a) { matchmaking_.leaveMatch(r, u, a); }},
    };
    // Keys that share a handler pass the key along, so the domain can tell the two cases apart.
    for (const char* key : {"friendRequest", "acceptFriendRequest"}) {
        events_[key] = [this](const Request& r, S k, S u, A a) { social_.askOrAccept(r, k, u, a); };
    }
    for (const char* key : {"leaveChallenge", "endChallenge"}) {
        events_[key] = [this](const Request& r, S k, S u, A a) {
            social_.leaveChallenge(r, k, u, a);
        };
    }
    // These names must match the ones isSingleBoard accepts, and those in the next loop the ones
    // isMultiBoard accepts. Single-player results go to scores_, online ones to matchmaking_.
    for (const char* key : {"SINGLE_NORMAL", "SINGLE_HARD", "SINGLE_IMPOSSIBLE"}) {
        events_[key] = [this](const Request& r, S k, S u, A a) {
            scores_.singlePlayerBest(r, k, u, a);
        };
    }
    for (const char* key : {"HS_MULTI_NORMAL", "HS_MULTI_HARD", "HS_MULTI_IMPOSSIBLE"}) {
        events_[key] = [this](const Request& r, S k, S u, A a) {
            matchmaking_.ratingEvent(r, k, u, a);
        };
    }
}

// A flush may still be queued on io_. It holds its own reference to this flag, sees false and
// leaves the destroyed object alone.
GameService::~GameService() {
    *alive_ = false;
}

void GameService::setRelayEndpoint(std::string host, uint16_t port) {
    matchmaking_.setRelayEndpoint(std::move(host), port);
}

uint64_t GameService::open(std::shared_ptr<ClientLink> link, std::string address) {
    return sessions_.open(std::move(link), std::move(address));
}

void GameService::close(uint64_t id) {
    sessions_.close(id);
}

void GameService::shutdown() {
    // Banking comes first so that its writes are part of the commit. The flush is called directly
    // because the caller stops the loop next, and a posted flush might never run.
    sessions_.bankOpenSessions();
    flushBatch();
}

// KingswardServer posts this from the relay loop, so it runs on the request loop like the rest of
// the class.
void GameService::matchOutcome(const RelayOutcome& outcome) {
    matchmaking_.outcome(outcome);
}

// ---- answers and the batch ----

void GameService::sendText(uint64_t clientId, std::string text, const Request* answering) {
    // Besides the text, an answer keeps its request's name and id, since the Request itself is
    // gone by the time a failed commit needs them for an error.
    if (batchOpen_) {
        outbox_.push_back({clientId, std::move(text), answering != nullptr,
                           answering ? answering->name : std::string(),
                           answering ? answering->requestId : Json()});
        return;
    }
    if (auto* c = sessions_.connection(clientId))
        c->link->sendText(std::move(text));
}

void GameService::openBatch() {
    // Later requests in the same turn join the batch that is already open.
    if (batchOpen_)
        return;
    // Begins before the flag is set: if this throws, batchOpen_ stays false and texts are sent
    // directly instead of waiting for a flush that was never posted.
    storage_.beginBatch();
    batchOpen_ = true;
    auto alive = alive_;
    // The flush queues behind handlers that are already waiting on the loop, so their requests can
    // share this commit.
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
    // Cleared after a failed commit as well, so the next request starts a new batch.
    batchOpen_ = false;
    // The queue is detached before sending, so anything queued during the loop below can't disturb
    // the vector being walked.
    auto out = std::move(outbox_);
    outbox_.clear();
    for (auto& o : out) {
        // Looked up again for each text, because the client may have left after it was queued.
        auto* c = sessions_.connection(o.client);
        if (!c)
            continue;
        // After a failed commit an answer is replaced by an error and a pushed message is dropped,
        // as it has no request to report on. A purchase with request id 7 would get answer
        // "buyVirtualGood", requestId 7 and server STORAGE.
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
    if (!sessions_.connection(r.client))
        return;
    Json out = Json::object();
    out["answer"] = r.name;
    if (!r.requestId.is_null())
        out["requestId"] = r.requestId;
    // Body fields are merged after the envelope, so a body key named "answer" or "requestId" would
    // replace the envelope's value.
    for (auto& [k, v] : body.items())
        out[k] = std::move(v);
    sendText(r.client, out.dump(), &r);
}

void GameService::send(uint64_t connection, const Json& message) {
    sendText(connection, message.dump(), nullptr);
}

// Gives work the same batch and atomic step as a dispatched request, and turns an exception into a
// STORAGE answer. write() does the same for work with no request behind it, so there a failure is
// just logged.
void GameService::carryOut(const Request& r, const std::function<void()>& work) {
    try {
        openBatch();
        storage_.atomically(work);
    } catch (const std::exception& e) {
        std::cerr << r.name << " failed: " << e.what() << '\n';
        fail(r, err("server", "STORAGE"));
    }
}

void GameService::write(const char* what, const std::function<void()>& work) {
    try {
        openBatch();
        storage_.atomically(work);
    } catch (const std::exception& e) {
        std::cerr << what << " failed: " << e.what() << '\n';
    }
}

// ---- dispatch ----

void GameService::handleText(uint64_t clientId, std::string_view text) {
    auto* c = sessions_.connection(clientId);
    if (!c)
        return;
    // Until the name is read, refusals go out under the name "error" and without an id.
    Request r{clientId, "error", nullptr, nullptr};
    // The last argument turns parse exceptions off; bad text yields a discarded value, tested
    // next.
    r.body = nlohmann::json::parse(text, nullptr, false);
    if (r.body.is_discarded() || !r.body.is_object()) {
        return fail(r, err("request", "MALFORMED_JSON"));
    }
    // An id of another type, such as 1.5 or an object, is treated as absent and the request still
    // proceeds.
    if (const auto* id = fields::find(r.body, "requestId");
        id && (id->is_number_integer() || id->is_string())) {
        r.requestId = Json::parse(id->dump());
    }
    // Checked after parsing so the refusal carries the request id the client waits for.
    if (!c->limiter.allow())
        return fail(r, err("request", "RATE_LIMITED"));
    // Answered as the envelope, not as a field: without a name no request's fields apply yet.
    auto name = fields::string(r.body, "request");
    // Whatever made the name unreadable, the reason given is MISSING, while event() passes on the
    // field's own reason.
    if (!name)
        return fail(r, err("request", "MISSING"));
    r.name = *name;
    try {
        openBatch();
        storage_.atomically([&] { dispatch(r); });
    } catch (const SqlError& e) {
        // SqlError has its own handler ahead of the general one, so the client can tell a storage
        // failure from any other error, reported as INTERNAL.
        std::cerr << "storage error: " << e.what() << '\n';
        fail(r, err("server", "STORAGE"));
    } catch (const std::exception& e) {
        std::cerr << "request failed: " << e.what() << '\n';
        fail(r, err("server", "INTERNAL"));
    }
}

void GameService::dispatch(Request& r) {
    auto h = requests_.find(r.name);
    if (h == requests_.end())
        return fail(r, err("request", "UNKNOWN"));
    h->second(r);
}

void GameService::event(Request& r) {
    auto* c = sessions_.authed(r);
    if (!c)
        return;
    auto key = fields::string(r.body, "eventKey");
    if (!key)
        return fail(r, err("eventKey", key.reason()));
    const auto* attrs = fields::find(r.body, "attributes");
    // Absent attributes count as an empty object. It is static so that the reference handed to the
    // handler stays valid.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    if (attrs && !attrs->is_object())
        return fail(r, err("attributes", "INVALID"));
    auto h = events_.find(*key);
    if (h == events_.end())
        return fail(r, err("eventKey", "UNKNOWN"));
    // Copied because the handler may change or remove the connection that c points to.
    const std::string user = c->userId;
    h->second(r, *key, user, attrs ? *attrs : kEmpty);
}

}  // namespace kw::server
