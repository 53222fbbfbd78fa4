// Beast WebSocket client of kingsward-server on its own network thread.
#include "platform/backend/backend_connection.h"

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/backend/backend_wire.h"

namespace kw {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Ws = beast::websocket::stream<tcp::socket>;

// Keeps a WebSocket connection open from one network thread and matches answers to requests by id.
// Calls made on the main thread are posted to that thread, sent one at a time, and remembered
// until an answer or a lost connection settles them. Results and pushed messages go back through a
// locked inbox that poll() empties on the main thread. After a drop, the connection loop waits,
// reconnects and resumes the session with the stored token.
struct BackendConnection::Impl {
    Impl(std::string h, uint16_t p, Options o) : host(std::move(h)), port(p), options(o) {}

    std::string host;
    uint16_t port;
    Options options;
    asio::io_context io;
    // Keeps io.run() from returning while there is nothing to do.
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    std::thread thread;
    bool started = false;

    // Network thread only.
    std::unique_ptr<Ws> ws;
    // The front stays in place while it is being written, since the write uses its memory; adding
    // to the back of a deque does not move it.
    std::deque<std::string> outgoing;
    // The stream allows only one write at a time, so this decides whether a new request starts a
    // write or just waits in the queue.
    bool writing = false;
    int64_t nextId = 1;
    // Answer handlers by request id; each is taken out before it is called, so it runs once at
    // most.
    std::unordered_map<int64_t, std::function<void(const std::string&)>> pending;
    std::string token;  // also read by sessionToken() under `mutex`

    // Atomic because the main thread reads these flags while the network thread changes them.
    std::atomic<bool> connected{false};
    std::atomic<bool> authed{false};

    // Work for the main thread.
    mutable std::mutex mutex;
    std::vector<std::function<void()>> inbox;
    BackendConnection* owner = nullptr;

    // Callable from either thread; the work waits until the next poll().
    void toMain(std::function<void()> f) {
        std::lock_guard lock(mutex);
        inbox.push_back(std::move(f));
    }

    // Sends `request` from the network thread; `onAnswer` gets the answer's raw text there.
    void send(wire::Json request, std::function<void(const std::string&)> onAnswer) {
        // With no connection the request is answered at once with a local error, not kept for
        // later, so the caller still hears back.
        if (!ws || !connected) {
            onAnswer(wire::localError("connection", "UNAVAILABLE"));
            return;
        }
        // Ids keep counting across reconnects, so an answer can't be matched to a request from an
        // earlier connection.
        int64_t id = nextId++;
        request["requestId"] = id;
        pending[id] = std::move(onAnswer);
        outgoing.push_back(request.dump());
        // If a write is under way, its completion handler sends what was queued here.
        if (!writing)
            writeNext();
    }

    void writeNext() {
        writing = true;
        ws->text(true);
        ws->async_write(asio::buffer(outgoing.front()), [this](beast::error_code ec, std::size_t) {
            writing = false;
            // A lost connection drops what is queued: its requests were answered with errors.
            if (ec || !connected || !ws) {
                outgoing.clear();
                return;
            }
            // Only now is the text no longer needed by the write.
            outgoing.pop_front();
            if (!outgoing.empty())
                writeNext();
        });
    }

    // Tries the text as a pushed message first, then as an answer to a pending request. Text that
    // is neither, or whose id is unknown, is dropped.
    void onText(const std::string& raw) {
        if (auto message = wire::push(raw)) {
            toMain([this, m = std::move(*message)] {
                std::visit([this](const auto& v) { owner->deliver(v); }, m);
            });
            return;
        }
        // These arguments make a parse failure return a discarded value instead of throwing.
        auto j = wire::Json::parse(raw, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return;
        auto id = j.find("requestId");
        if (id == j.end() || !id->is_number_integer())
            return;
        auto it = pending.find(id->get<int64_t>());
        if (it == pending.end())
            return;
        // Taken out of the map before the call, so the handler can send another request without
        // disturbing the entry in use.
        auto handler = std::move(it->second);
        pending.erase(it);
        handler(raw);
    }

    // Answers each waiting request with a local error. The map is moved aside first so that a
    // handler changing pending does not affect the loop.
    void failPending() {
        auto lost = std::move(pending);
        pending.clear();
        std::string text = wire::localError("connection", "LOST");
        for (auto& [id, handler] : lost)
            handler(text);
    }

    // Loops through resolve, connect, handshake and read until its wait is cancelled or the
    // io_context stops. Errors come back as values through as_tuple, so a failed step falls
    // through to the delay and another attempt instead of throwing.
    asio::awaitable<void> run() {
        tcp::resolver resolver(io);
        asio::steady_timer wait(io);
        for (;;) {
            auto [re, endpoints] = co_await resolver.async_resolve(
                host, std::to_string(port), asio::as_tuple(asio::use_awaitable));
            if (!re) {
                // A fresh stream for each attempt, since a closed WebSocket stream keeps state
                // from its old connection.
                ws = std::make_unique<Ws>(io);
                auto [ce, ep] = co_await asio::async_connect(ws->next_layer(), endpoints,
                                                             asio::as_tuple(asio::use_awaitable));
                beast::error_code he = ce;
                if (!ce) {
                    // Sends small messages at once instead of holding them back to be combined.
                    ws->next_layer().set_option(tcp::no_delay(true));
                    std::tie(he) = co_await ws->async_handshake(
                        host, "/", asio::as_tuple(asio::use_awaitable));
                }
                if (!he) {
                    // Must come before the resume, because send() refuses requests while this is
                    // false. Nothing else runs on this thread in between, so the resume is queued
                    // ahead of later requests.
                    connected = true;
                    resumeAfterReconnect();
                    beast::flat_buffer buffer;
                    for (;;) {
                        auto [ec, n] =
                            co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
                        if (ec)
                            break;
                        onText(beast::buffers_to_string(buffer.data()));
                        // Reads append to the buffer; without this the next message would begin
                        // with the previous one's text.
                        buffer.consume(buffer.size());
                    }
                }
                // Cleared before failPending() so that a handler which sends again gets an
                // immediate error instead of queueing on the dead stream.
                connected = false;
                // The token is kept, so the next connection can resume the session.
                authed = false;
                failPending();
                // A write may still hold the stream; the socket is closed and the stream kept
                // until a new one replaces it.
                beast::error_code ignored;
                ws->next_layer().close(ignored);
                // The queue's front is the buffer of a write in flight; that write's handler
                // clears the queue when it fails.
                if (!writing)
                    outgoing.clear();
            }
            // Applies equally after a failed lookup, a failed connect and a lost connection, so
            // retries never spin.
            wait.expires_after(options.reconnectDelay);
            auto [we] = co_await wait.async_wait(asio::as_tuple(asio::use_awaitable));
            if (we)
                co_return;
            // The write's handler clears this flag on the same thread, so the wait has to suspend
            // the coroutine, not block.
            while (writing) {
                // Let a failing write finish before the stream is replaced.
                wait.expires_after(std::chrono::milliseconds(10));
                co_await wait.async_wait(asio::as_tuple(asio::use_awaitable));
            }
        }
    }

    // Copies the token under the lock and releases it before sending. Without a token there is no
    // session to resume, and authed stays false until the game logs in.
    void resumeAfterReconnect() {
        std::string t;
        {
            std::lock_guard lock(mutex);
            t = token;
        }
        if (t.empty())
            return;
        send(wire::Json{{"request", "resume"}, {"authToken", t}}, [this](const std::string& raw) {
            if (!wire::response(raw).hasErrors())
                authed = true;
        });
    }
};

BackendConnection::BackendConnection(std::string host, uint16_t port)
    : BackendConnection(std::move(host), port, Options{}) {}

BackendConnection::BackendConnection(std::string host, uint16_t port, Options options)
    : impl_(std::make_unique<Impl>(std::move(host), port, options)) {
    // Set before start(), so the pointer is in place before a pushed message can be delivered.
    impl_->owner = this;
}

// Joins the thread before Impl is destroyed, since queued handlers hold plain references to it.
// Work still in the inbox is dropped without being run.
BackendConnection::~BackendConnection() {
    impl_->guard.reset();
    impl_->io.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

// Further calls do nothing. The coroutine is queued before the thread starts; a request made
// before start() waits in the io_context and is then answered as unavailable, because no
// connection exists yet.
void BackendConnection::start() {
    if (impl_->started)
        return;
    impl_->started = true;
    asio::co_spawn(impl_->io, impl_->run(), asio::detached);
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

bool BackendConnection::available() const {
    return impl_->connected;
}
bool BackendConnection::authenticated() const {
    return impl_->authed;
}

// Returns a copy made under the lock, as the network thread may replace the token at the same
// time.
std::string BackendConnection::sessionToken() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->token;
}

// Swaps the inbox out under the lock and runs the work without it, because callbacks may take the
// same mutex, for example through sessionToken() or logOut(). Work added meanwhile waits for the
// next poll().
void BackendConnection::poll() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(impl_->mutex);
        work.swap(impl_->inbox);
    }
    for (auto& f : work)
        f();
}

namespace {

// Posts `request` to the network thread and hands the parsed answer to `done` on the main one.
template <typename Parse, typename Done>
void request(BackendConnection::Impl& impl, wire::Json req, Parse parse, Done done) {
    // The request is moved into the posted task because only the network thread may touch the
    // stream, the queue and the pending map.
    asio::post(impl.io, [&impl, req = std::move(req), parse, done = std::move(done)]() mutable {
        impl.send(std::move(req), [&impl, parse, done](const std::string& raw) {
            // Runs on the network thread even when done is empty, since some parsers also store
            // the session.
            auto answer = parse(raw);
            if (done)
                impl.toMain([done, answer = std::move(answer)] { done(answer); });
        });
    });
}

}  // namespace

// On success the parser stores the token and sets authed before the answer is queued for the main
// thread, so both are already updated by the time done is posted. A failed attempt leaves the
// earlier token and flag unchanged.
void BackendConnection::authenticate(const std::string& userName, const std::string& password,
                                     Callback<AuthenticationResponse> done) {
    Impl& impl = *impl_;
    request(
        impl,
        wire::Json{{"request", "authenticate"}, {"userName", userName}, {"password", password}},
        [&impl](const std::string& raw) {
            auto r = wire::authentication(raw);
            if (!r.hasErrors()) {
                std::lock_guard lock(impl.mutex);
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
                std::lock_guard lock(impl.mutex);
                // Keeps the token the caller passed in, not one read from the answer.
                impl.token = authToken;
                impl.authed = true;
            }
            return r;
        },
        std::move(done));
}

// The answer is only parsed: unlike authenticate(), nothing here stores a token or sets authed.
void BackendConnection::registerAccount(const std::string& displayName, const std::string& password,
                                        const std::string& userName,
                                        Callback<RegistrationResponse> done) {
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

// The answer is parsed into its own type, whereas leaderboardEntries() hands back only the general
// response.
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
    request(*impl_, wire::Json{{"request", "leaderboardEntries"}, {"leaderboards", boards}},
            wire::response, std::move(done));
}

// The token is cleared first so that a reconnect from here on finds nothing to resume. The local
// state changes at once, without waiting for the back-end.
void BackendConnection::logOut() {
    Impl& impl = *impl_;
    {
        std::lock_guard lock(impl.mutex);
        impl.token.clear();
    }
    impl.authed = false;
    asio::post(impl.io, [&impl] {
        // The answer is ignored, including the local error given when there is no connection.
        impl.send(wire::Json{{"request", "logout"}}, [](const std::string&) {});
    });
}

}  // namespace kw
