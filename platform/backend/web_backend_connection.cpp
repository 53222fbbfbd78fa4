// The browser's WebSocket as kingsward-server's client (docs/protocol.md, part 1).
#include "platform/backend/web_backend_connection.h"

#include <deque>
#include <unordered_map>
#include <vector>

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include "platform/backend/backend_wire.h"

namespace kw {

// Keeps the connection's state apart from the public class. The socket callbacks only append to
// `events`; poll() later takes them out, and that is when flags change, answers reach their
// handlers and pushed messages reach the owner. The object passes its own address to the browser
// callbacks, so it must stay in place while a socket exists.
struct WebBackendConnection::Impl {
    Impl(std::string h, uint16_t p, Options o) : host(std::move(h)), port(p), options(o) {}

    std::string host;
    uint16_t port;
    Options options;
    // Set by the constructor, because pushed messages are delivered through the client object and
    // not through Impl.
    WebBackendConnection* owner = nullptr;
    bool started = false;

    // Zero means there is no socket. A non-zero handle may still be connecting, so sending also
    // requires `connected`.
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    bool connected = false;
    bool authed = false;
    double lostAt = 0;  // ms, emscripten_get_now()
    // Never restarted on a reconnect, so an id from an earlier connection cannot match a newer
    // request.
    int64_t nextId = 1;
    // Answer handlers by requestId. Each entry leaves either when its answer arrives or when the
    // connection is lost.
    std::unordered_map<int64_t, std::function<void(const std::string&)>> pending;
    // The login token, which outlives a lost connection so that the next one can resume the
    // session. Only logOut() empties it.
    std::string token;

    // What the socket's events brought since the last poll, in the order they came.
    struct Event {
        enum Kind { Opened, Text, Closed } kind;
        std::string text;
    };
    std::deque<Event> events;
    // Work for the game made on this side (answers to requests that could not be sent).
    std::vector<std::function<void()>> local;

    // Starts one attempt and returns without waiting for its result. Success or failure shows up
    // later as an Opened or Closed event.
    void open() {
        const std::string url = "ws://" + host + ":" + std::to_string(port) + "/";
        EmscriptenWebSocketCreateAttributes attrs;
        emscripten_websocket_init_create_attributes(&attrs);
        attrs.url = url.c_str();
        attrs.protocols = nullptr;
        attrs.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T s = emscripten_websocket_new(&attrs);
        if (s <= 0) {
            // Creation failed at once, so no close event will come. Recording the time here makes
            // poll() wait the full delay before it tries again.
            lostAt = emscripten_get_now();
            return;
        }
        socket = s;
        emscripten_websocket_set_onopen_callback(s, this, onOpen);
        emscripten_websocket_set_onmessage_callback(s, this, onMessage);
        emscripten_websocket_set_onclose_callback(s, this, onClose);
        // An error is always followed by a close, which is where the loss is handled.
    }

    // Closes from this side with 1000, the WebSocket code for a normal closure. Requests still
    // pending are not answered, unlike in lost().
    void drop() {
        if (!socket)
            return;
        emscripten_websocket_close(socket, 1000, "");
        emscripten_websocket_delete(socket);
        socket = 0;
    }

    static EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent* e, void* user) {
        auto* self = static_cast<Impl*>(user);
        // Events of any socket other than the current one are ignored, so a late event from an old
        // connection cannot disturb the new one. The other two callbacks make the same test.
        if (e->socket == self->socket)
            self->events.push_back({Event::Opened, {}});
        return EM_TRUE;
    }
    static EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
        auto* self = static_cast<Impl*>(user);
        // The server sends text frames only on this port; a binary one is not an answer.
        if (e->socket != self->socket || !e->isText)
            return EM_TRUE;
        std::string text(reinterpret_cast<const char*>(e->data), e->numBytes);
        // Emscripten counts the terminating zero of a text message in numBytes. It has to go, or
        // it would become part of the text given to the JSON parser.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        self->events.push_back({Event::Text, std::move(text)});
        return EM_TRUE;
    }
    static EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (e->socket == self->socket)
            self->events.push_back({Event::Closed, {}});
        return EM_TRUE;
    }

    // Each request either goes out with a fresh id and waits in `pending`, or is answered
    // UNAVAILABLE through `local`. In both cases the handler runs from a later step of poll() and
    // never inside this call, so callers need not expect a callback before their own function
    // returns.
    void send(wire::Json request, std::function<void(const std::string&)> onAnswer) {
        // `connected` turns true only when poll() handles the Opened event, so a request made
        // between the browser's open and that poll is refused too.
        if (!socket || !connected) {
            local.push_back([onAnswer = std::move(onAnswer)] {
                onAnswer(wire::localError("connection", "UNAVAILABLE"));
            });
            return;
        }
        const int64_t id = nextId++;
        request["requestId"] = id;
        pending[id] = std::move(onAnswer);
        const std::string text = request.dump();
        emscripten_websocket_send_utf8_text(socket, text.c_str());
    }

    // Server messages that answer no request are tried first and go to the owner. Everything else
    // must be a JSON object with an integer requestId that is still pending, and is dropped
    // otherwise.
    void onText(const std::string& raw) {
        if (auto message = wire::push(raw)) {
            std::visit([this](const auto& v) { owner->deliver(v); }, *message);
            return;
        }
        // The false argument turns off exceptions, so malformed text comes back as a discarded
        // value.
        auto j = wire::Json::parse(raw, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return;
        auto id = j.find("requestId");
        if (id == j.end() || !id->is_number_integer())
            return;
        auto it = pending.find(id->get<int64_t>());
        if (it == pending.end())
            return;
        // The handler is taken out and its entry erased before it runs, because it may send
        // another request. That inserts into `pending` and could invalidate the iterator.
        auto handler = std::move(it->second);
        pending.erase(it);
        handler(raw);
    }

    // Handles the end of an open connection and of an attempt that never opened. The flags are
    // cleared before any handler runs, so a handler that retries straight away gets UNAVAILABLE at
    // the next poll() instead of waiting on a dead socket.
    void lost() {
        connected = false;
        authed = false;
        if (socket) {
            emscripten_websocket_delete(socket);
            socket = 0;
        }
        lostAt = emscripten_get_now();
        // Moved out first so that the loop does not depend on `pending`. Every waiting request
        // hears LOST, in no particular order.
        auto waiting = std::move(pending);
        pending.clear();
        const std::string text = wire::localError("connection", "LOST");
        for (auto& [id, handler] : waiting)
            handler(text);
    }

    // Runs as soon as an Opened event is handled, which puts the resume ahead of the game's own
    // requests on that connection. `authed` stays false until the server accepts the token.
    // Without a token, as on a first connection, nothing is sent.
    void resumeAfterReconnect() {
        if (token.empty())
            return;
        send(wire::Json{{"request", "resume"}, {"authToken", token}},
             [this](const std::string& raw) {
                 if (!wire::response(raw).hasErrors())
                     authed = true;
             });
    }
};

WebBackendConnection::WebBackendConnection(std::string host, uint16_t port)
    : WebBackendConnection(std::move(host), port, Options{}) {}

WebBackendConnection::WebBackendConnection(std::string host, uint16_t port, Options options)
    : impl_(std::make_unique<Impl>(std::move(host), port, options)) {
    impl_->owner = this;
}

WebBackendConnection::~WebBackendConnection() {
    impl_->drop();
}

// Only the first call has an effect. From then on poll() keeps the connection going, including
// after a first attempt that failed.
void WebBackendConnection::start() {
    if (impl_->started)
        return;
    impl_->started = true;
    impl_->open();
}

bool WebBackendConnection::available() const {
    return impl_->connected;
}

bool WebBackendConnection::authenticated() const {
    return impl_->authed;
}

std::string WebBackendConnection::sessionToken() const {
    return impl_->token;
}

// Must be called regularly: it runs local answers, then socket events in order, then reconnects if
// the delay has passed. Without it no callback runs and no flag follows the socket.
void WebBackendConnection::poll() {
    Impl& impl = *impl_;
    // Moved out before running, since a handler may send while offline and append to impl.local
    // during the loop.
    auto local = std::move(impl.local);
    impl.local.clear();
    for (auto& f : local)
        f();
    // Handlers may send, which may queue more local work for the next poll.
    while (!impl.events.empty()) {
        Impl::Event e = std::move(impl.events.front());
        impl.events.pop_front();
        switch (e.kind) {
            case Impl::Event::Opened:
                impl.connected = true;
                impl.resumeAfterReconnect();
                break;
            case Impl::Event::Text:
                impl.onText(e.text);
                break;
            case Impl::Event::Closed:
                impl.lost();
                break;
        }
    }
    // A socket that is still connecting is non-zero, so attempts never overlap. With a delay of
    // 2000 and a loss at 10000 ms, a poll at 11999 does nothing and one at 12000 opens a new
    // socket. Each failure sets lostAt again and restarts the wait.
    if (impl.started && !impl.socket &&
        emscripten_get_now() - impl.lostAt >=
            static_cast<double>(impl.options.reconnectDelay.count()))
        impl.open();
}

namespace {

// Sends `request` and hands the parsed answer to `done`, from poll().
template <typename Parse, typename Done>
void request(WebBackendConnection::Impl& impl, wire::Json req, Parse parse, Done done) {
    // The parse step runs even when `done` is empty, because for logins it also stores the token
    // and marks the session as authenticated.
    impl.send(std::move(req), [parse, done = std::move(done)](const std::string& raw) {
        auto answer = parse(raw);
        if (done)
            done(answer);
    });
}

}  // namespace

void WebBackendConnection::authenticate(const std::string& userName, const std::string& password,
                                        Callback<AuthenticationResponse> done) {
    Impl& impl = *impl_;
    request(
        impl,
        wire::Json{{"request", "authenticate"}, {"userName", userName}, {"password", password}},
        [&impl](const std::string& raw) {
            auto r = wire::authentication(raw);
            // The token and flag are set before `done` is called, so the game's callback already
            // sees authenticated() as true. A failed login leaves both as they were.
            if (!r.hasErrors()) {
                impl.token = r.authToken;
                impl.authed = true;
            }
            return r;
        },
        std::move(done));
}

void WebBackendConnection::resumeSession(const std::string& authToken,
                                         Callback<AuthenticationResponse> done) {
    Impl& impl = *impl_;
    request(
        impl, wire::Json{{"request", "resume"}, {"authToken", authToken}},
        [&impl, authToken](const std::string& raw) {
            auto r = wire::authentication(raw);
            if (!r.hasErrors()) {
                // Keeps the token the caller passed in, not one from the answer, so a resume
                // answer need not repeat it.
                impl.token = authToken;
                impl.authed = true;
            }
            return r;
        },
        std::move(done));
}

// Registration stores no token and does not log in; the game has to call authenticate()
// afterwards.
void WebBackendConnection::registerAccount(const std::string& displayName,
                                           const std::string& password, const std::string& userName,
                                           Callback<RegistrationResponse> done) {
    request(*impl_,
            wire::Json{{"request", "register"},
                       {"userName", userName},
                       {"password", password},
                       {"displayName", displayName}},
            wire::registration, std::move(done));
}

void WebBackendConnection::accountDetails(Callback<AccountDetailsResponse> done) {
    request(*impl_, wire::Json{{"request", "accountDetails"}}, wire::accountDetails,
            std::move(done));
}

// Built by the same wire::eventRequest() as in the fake back-end, so the text a test finds in its
// log matches what is sent here, apart from the requestId added by send().
void WebBackendConnection::logEvent(const std::string& eventKey, const EventAttributes& attributes,
                                    Callback<BackendResponse> done) {
    request(*impl_, wire::eventRequest(eventKey, attributes), wire::response, std::move(done));
}

void WebBackendConnection::buyVirtualGood(const std::string& shortCode, int quantity,
                                          const std::string& currencyShortCode,
                                          Callback<BackendResponse> done) {
    request(*impl_,
            wire::Json{{"request", "buyVirtualGood"},
                       {"shortCode", shortCode},
                       {"quantity", quantity},
                       {"currencyShortCode", currencyShortCode}},
            wire::response, std::move(done));
}

void WebBackendConnection::matchmaking(const MatchmakingRequest& r,
                                       Callback<BackendResponse> done) {
    request(*impl_, wire::matchmakingRequest(r), wire::response, std::move(done));
}

void WebBackendConnection::createChallenge(const ChallengeRequest& r,
                                           Callback<ChallengeResponse> done) {
    request(*impl_, wire::challengeRequest(r), wire::challenge, std::move(done));
}

void WebBackendConnection::acceptChallenge(const std::string& id, Callback<BackendResponse> done) {
    request(*impl_, wire::Json{{"request", "acceptChallenge"}, {"challengeInstanceId", id}},
            wire::response, std::move(done));
}

void WebBackendConnection::declineChallenge(const std::string& id, Callback<BackendResponse> done) {
    request(*impl_, wire::Json{{"request", "declineChallenge"}, {"challengeInstanceId", id}},
            wire::response, std::move(done));
}

void WebBackendConnection::leaderboardData(const std::string& board, int entryCount,
                                           Callback<LeaderboardDataResponse> done) {
    request(*impl_,
            wire::Json{{"request", "leaderboardData"},
                       {"leaderboardShortCode", board},
                       {"entryCount", entryCount}},
            wire::leaderboardData, std::move(done));
}

void WebBackendConnection::leaderboardEntries(const std::vector<std::string>& boards,
                                              Callback<BackendResponse> done) {
    request(*impl_, wire::Json{{"request", "leaderboardEntries"}, {"leaderboards", boards}},
            wire::response, std::move(done));
}

// The local session ends at once, whether or not the request can be sent. Clearing the token keeps
// a later reconnect from resuming the session. The empty handler is needed because every answer,
// even a local error, calls it.
void WebBackendConnection::logOut() {
    impl_->token.clear();
    impl_->authed = false;
    impl_->send(wire::Json{{"request", "logout"}}, [](const std::string&) {});
}

}  // namespace kw
