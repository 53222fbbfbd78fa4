// The back-end client's requests, answers and pushed messages, over a MessageSocket.
#include "platform/backend/backend_connection.h"

#include <unordered_map>
#include <vector>

#include "platform/backend/backend_wire.h"
#include "platform/backend/message_socket.h"

namespace kw {

// Turns each back-end call into a JSON request and brings its answer back to the caller's
// callback. The public methods go through request() to send(), which files a handler under a fresh
// id; poll() later takes the socket's events, and onText() either delivers a pushed message or
// finds the handler by that id. Nothing connects before start(), and until poll() has seen an
// Opened event requests are answered here with an error. The session token outlives a lost
// connection, so that opened() can resume the session on the next one.
struct BackendConnection::Impl {
    Impl(std::string h, uint16_t p, std::unique_ptr<MessageSocket> s)
        : host(std::move(h)), port(p), socket(std::move(s)) {}

    std::string host;
    uint16_t port;
    std::unique_ptr<MessageSocket> socket;
    // Set by the constructor once the Impl exists; pushed messages reach the registered handlers
    // through it.
    BackendConnection* owner = nullptr;
    bool started = false;

    bool connected = false;  // the socket's last event was an Opened
    bool authed = false;
    // Not reset on a reconnect, so a late answer cannot match a newer request.
    int64_t nextId = 1;
    std::unordered_map<int64_t, std::function<void(const std::string&)>> pending;
    // Empty when there is no session to resume; lost() keeps it and logOut() clears it.
    std::string token;

    // Answers made on this side (requests that could not be sent), for the next poll.
    std::vector<std::function<void()>> local;
    std::vector<MessageSocket::Event> events;  // poll()'s buffer, kept for its capacity

    // `onAnswer` gets the answer's raw text, in a later poll.
    void send(wire::Json request, std::function<void(const std::string&)> onAnswer) {
        if (!connected) {
            // Queued instead of called at once, so a callback never runs inside the call that made
            // the request. The request itself is not kept for a later connection.
            local.push_back([onAnswer = std::move(onAnswer)] {
                onAnswer(wire::localError("connection", "UNAVAILABLE"));
            });
            return;
        }
        const int64_t id = nextId++;
        // The answer is expected to carry the same number: the first request goes out with
        // requestId 1, and a message with requestId 1 finds its handler in pending.
        request["requestId"] = id;
        pending[id] = std::move(onAnswer);
        socket->send(request.dump());
    }

    void onText(const std::string& raw) {
        if (auto message = wire::push(raw)) {
            // The visit picks the deliver() overload that fits the type of the message.
            std::visit([this](const auto& v) { owner->deliver(v); }, *message);
            return;
        }
        // Parsing without exceptions gives a discarded value for malformed text, which is then
        // dropped like any message that is not an object.
        auto j = wire::Json::parse(raw, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return;
        auto id = j.find("requestId");
        if (id == j.end() || !id->is_number_integer())
            return;
        auto it = pending.find(id->get<int64_t>());
        if (it == pending.end())
            return;
        // The handler is taken out of the map before it runs: it may send another request, and
        // that insertion could invalidate the iterator. A repeated answer with the same id then
        // finds nothing.
        auto handler = std::move(it->second);
        pending.erase(it);
        handler(raw);
    }

    void opened() {
        // Must come before the send below, which would otherwise answer itself with UNAVAILABLE.
        connected = true;
        if (token.empty())
            return;
        send(wire::Json{{"request", "resume"}, {"authToken", token}},
             [this](const std::string& raw) {
                 // authed stays false until this answer arrives. An answer with errors leaves the
                 // token in place, so the next Opened event tries it again.
                 if (!wire::response(raw).hasErrors())
                     authed = true;
             });
    }

    void lost() {
        // Cleared before the handlers run, so a handler that retries at once gets a queued
        // UNAVAILABLE in the next poll and adds nothing to pending.
        connected = false;
        authed = false;
        // Moved out because handlers may call send() during the loop. The map is unordered, so
        // requests do not fail in the order they were made.
        auto waiting = std::move(pending);
        pending.clear();
        const std::string text = wire::localError("connection", "LOST");
        for (auto& [id, handler] : waiting)
            handler(text);
    }
};

namespace {

MessageSocket::Options socketOptions(const BackendConnection::Options& options) {
    MessageSocket::Options o;
    o.binary = false;
    o.reconnect = true;
    o.reconnectDelay = options.reconnectDelay;
    return o;
}

}  // namespace

BackendConnection::BackendConnection(std::string host, uint16_t port)
    : BackendConnection(std::move(host), port, Options{}) {}

BackendConnection::BackendConnection(std::string host, uint16_t port, Options options)
    : BackendConnection(std::move(host), port, platformSocket(socketOptions(options))) {}

BackendConnection::BackendConnection(std::string host, uint16_t port,
                                     std::unique_ptr<MessageSocket> socket)
    : impl_(std::make_unique<Impl>(std::move(host), port, std::move(socket))) {
    // The other constructors end up here, so the back pointer is set whichever one is used.
    impl_->owner = this;
}

// Defined here, where Impl is complete. Callbacks still waiting are destroyed without being
// called.
BackendConnection::~BackendConnection() = default;

void BackendConnection::start() {
    if (impl_->started)
        return;
    impl_->started = true;
    impl_->socket->open(impl_->host, impl_->port);
}

bool BackendConnection::available() const {
    // Changes only as poll() handles events, so it can trail the socket's real state until the
    // next poll.
    return impl_->connected;
}

bool BackendConnection::authenticated() const {
    return impl_->authed;
}

std::string BackendConnection::sessionToken() const {
    return impl_->token;
}

void BackendConnection::poll() {
    Impl& impl = *impl_;
    // Handlers may send, which may queue more local answers: those wait for the next poll.
    auto local = std::move(impl.local);
    impl.local.clear();
    for (auto& f : local)
        f();

    // Moved out while the handlers run, so that one that polls again has a list of its own.
    std::vector<MessageSocket::Event> events = std::move(impl.events);
    events.clear();
    impl.socket->poll(events);
    // Events are handled in order, so an answer that came in before a Closed still reaches its
    // handler, and lost() fails only the requests left over.
    for (const MessageSocket::Event& e : events) {
        switch (e.kind) {
            case MessageSocket::Event::Opened:
                impl.opened();
                break;
            case MessageSocket::Event::Message:
                impl.onText(e.data);
                break;
            case MessageSocket::Event::Closed:
                impl.lost();
                break;
        }
    }
    events.clear();
    impl.events = std::move(events);
}

namespace {

// Sends `request` and hands the parsed answer to `done`, from poll().
template <typename Parse, typename Done>
void request(BackendConnection::Impl& impl, wire::Json req, Parse parse, Done done) {
    impl.send(std::move(req), [parse, done = std::move(done)](const std::string& raw) {
        // Parsed even when `done` is empty, because the parsers of authenticate() and
        // resumeSession() also update the session. They run first, so `done` already sees the new
        // state.
        auto answer = parse(raw);
        if (done)
            done(answer);
    });
}

}  // namespace

void BackendConnection::authenticate(const std::string& userName, const std::string& password,
                                     Callback<AuthenticationResponse> done) {
    Impl& impl = *impl_;
    request(
        impl,
        wire::Json{{"request", "authenticate"}, {"userName", userName}, {"password", password}},
        [&impl](const std::string& raw) {
            auto r = wire::authentication(raw);
            // A refused sign-in leaves the earlier token and authed as they were.
            if (!r.hasErrors()) {
                impl.token = r.authToken;
                impl.authed = true;
            }
            return r;
        },
        std::move(done));
}

void BackendConnection::resumeSession(const std::string& authToken,
                                      Callback<AuthenticationResponse> done) {
    Impl& impl = *impl_;
    request(
        impl, wire::Json{{"request", "resume"}, {"authToken", authToken}},
        [&impl, authToken](const std::string& raw) {
            auto r = wire::authentication(raw);
            if (!r.hasErrors()) {
                // Keeps the token the caller passed in, not one read from the answer.
                impl.token = authToken;
                impl.authed = true;
            }
            return r;
        },
        std::move(done));
}

void BackendConnection::registerAccount(const std::string& displayName, const std::string& password,
                                        const std::string& userName,
                                        Callback<RegistrationResponse> done) {
    // Plain parser, so registering changes neither the token nor authenticated().
    request(*impl_,
            wire::Json{{"request", "register"},
                       {"userName", userName},
                       {"password", password},
                       {"displayName", displayName}},
            wire::registration, std::move(done));
}

void BackendConnection::accountDetails(Callback<AccountDetailsResponse> done) {
    request(*impl_, wire::Json{{"request", "accountDetails"}}, wire::accountDetails,
            std::move(done));
}

void BackendConnection::logEvent(const std::string& eventKey, const EventAttributes& attributes,
                                 Callback<BackendResponse> done) {
    // removeFriend() of the base class also comes through here, as an event with the key
    // "removeFriend".
    request(*impl_, wire::eventRequest(eventKey, attributes), wire::response, std::move(done));
}

void BackendConnection::buyVirtualGood(const std::string& shortCode, int quantity,
                                       const std::string& currencyShortCode,
                                       Callback<BackendResponse> done) {
    request(*impl_,
            wire::Json{{"request", "buyVirtualGood"},
                       {"shortCode", shortCode},
                       {"quantity", quantity},
                       {"currencyShortCode", currencyShortCode}},
            wire::response, std::move(done));
}

void BackendConnection::matchmaking(const MatchmakingRequest& r, Callback<BackendResponse> done) {
    request(*impl_, wire::matchmakingRequest(r), wire::response, std::move(done));
}

void BackendConnection::createChallenge(const ChallengeRequest& r,
                                        Callback<ChallengeResponse> done) {
    request(*impl_, wire::challengeRequest(r), wire::challenge, std::move(done));
}

void BackendConnection::acceptChallenge(const std::string& id, Callback<BackendResponse> done) {
    request(*impl_, wire::Json{{"request", "acceptChallenge"}, {"challengeInstanceId", id}},
            wire::response, std::move(done));
}

void BackendConnection::declineChallenge(const std::string& id, Callback<BackendResponse> done) {
    request(*impl_, wire::Json{{"request", "declineChallenge"}, {"challengeInstanceId", id}},
            wire::response, std::move(done));
}

void BackendConnection::leaderboardData(const std::string& board, int entryCount,
                                        Callback<LeaderboardDataResponse> done) {
    request(*impl_,
            wire::Json{{"request", "leaderboardData"},
                       {"leaderboardShortCode", board},
                       {"entryCount", entryCount}},
            wire::leaderboardData, std::move(done));
}

void BackendConnection::leaderboardEntries(const std::vector<std::string>& boards,
                                           Callback<BackendResponse> done) {
    // The names become a JSON array: boards "a" and "b" are sent as "leaderboards": ["a","b"].
    request(*impl_, wire::Json{{"request", "leaderboardEntries"}, {"leaderboards", boards}},
            wire::response, std::move(done));
}

void BackendConnection::logOut() {
    // The session is forgotten at once, without waiting for the answer; with the token empty,
    // opened() does not resume it after a reconnect.
    impl_->token.clear();
    impl_->authed = false;
    impl_->send(wire::Json{{"request", "logout"}}, [](const std::string&) {});
}

}  // namespace kw
