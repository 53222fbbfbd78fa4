// The Beast coroutine code of the server, kept in one translation unit because it compiles slowly.
// The relay's connections leave Beast after the handshake: see RelayEngine below.
#include "server/net/ws_transport.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace kw::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

namespace http = beast::http;

constexpr std::size_t kMaxQueuedFrames = 1024;
// A peer that does not answer our close frame is cut off after this.
constexpr auto kCloseGrace = std::chrono::seconds(5);

using Frame = std::shared_ptr<const std::vector<uint8_t>>;

// The connections one listener holds per source address. Used on the listener's own loop only;
// a slot goes back when the connection that holds it ends.
class AddressCounter : public std::enable_shared_from_this<AddressCounter> {
public:
    explicit AddressCounter(int max) : max_(max) {}

    class Slot {
    public:
        Slot() = default;
        Slot(std::shared_ptr<AddressCounter> owner, std::string address)
            : owner_(std::move(owner)), address_(std::move(address)) {}
        Slot(Slot&& o) noexcept : owner_(std::move(o.owner_)), address_(std::move(o.address_)) {}
        Slot& operator=(Slot&& o) noexcept {
            release();
            owner_ = std::move(o.owner_);
            address_ = std::move(o.address_);
            return *this;
        }
        ~Slot() { release(); }
        const std::string& address() const { return address_; }

    private:
        void release() {
            if (!owner_)
                return;
            auto it = owner_->open_.find(address_);
            if (it != owner_->open_.end() && --it->second == 0)
                owner_->open_.erase(it);
            owner_.reset();
        }
        std::shared_ptr<AddressCounter> owner_;
        std::string address_;
    };

    std::optional<Slot> take(const std::string& address) {
        int& n = open_[address];
        if (max_ > 0 && n >= max_) {
            if (n == 0)
                open_.erase(address);
            return std::nullopt;
        }
        ++n;
        return Slot(shared_from_this(), address);
    }

private:
    int max_;
    std::unordered_map<std::string, int> open_;
};

// One accepted WebSocket with an outgoing queue: Beast allows one write at a time, and the
// close frame must wait for the frames queued before it.
class WsConnection : public ClientLink, public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(tcp::socket socket, bool binary)
        : ws_(std::move(socket)), binary_(binary), closeTimer_(ws_.get_executor()) {}

    websocket::stream<tcp::socket>& ws() { return ws_; }

    void sendText(std::string text) override {
        sendFrame(std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end()));
    }

    void sendFrame(Frame frame) {
        if (closing_ || dead_)
            return;
        if (queue_.size() >= kMaxQueuedFrames) {
            // A client that stops reading is dropped rather than buffered without bound.
            dead_ = true;
            beast::error_code ignored;
            ws_.next_layer().close(ignored);
            return;
        }
        queue_.push_back(std::move(frame));
        if (!writing_)
            writeNext();
    }

    void close() override {
        if (closing_ || dead_)
            return;
        closing_ = true;
        if (!writing_)
            closeNow();
    }

    void markDead() { dead_ = true; }

private:
    void writeNext() {
        writing_ = true;
        ws_.binary(binary_);
        ws_.async_write(asio::buffer(*queue_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            self->queue_.pop_front();
                            if (ec) {
                                self->writing_ = false;
                                self->dead_ = true;
                                return;
                            }
                            if (!self->queue_.empty() && !self->dead_)
                                return self->writeNext();
                            self->writing_ = false;
                            if (self->closing_)
                                self->closeNow();
                        });
    }

    void closeNow() {
        writing_ = true;
        ws_.async_close(websocket::close_code::normal,
                        [self = shared_from_this()](beast::error_code) {
                            self->writing_ = false;
                            self->dead_ = true;
                        });
        // A peer that never answers the close frame does not keep its socket.
        closeTimer_.expires_after(kCloseGrace);
        closeTimer_.async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
            auto self = weak.lock();
            if (ec || !self)
                return;
            beast::error_code ignored;
            self->ws_.next_layer().close(ignored);
        });
    }

    websocket::stream<tcp::socket> ws_;
    bool binary_;
    std::deque<Frame> queue_;
    bool writing_ = false;
    bool closing_ = false;
    bool dead_ = false;
    asio::steady_timer closeTimer_;
};

template <typename OnOpen, typename OnMessage, typename OnClose>
asio::awaitable<void> serve(tcp::socket socket, AddressCounter::Slot slot, bool binary,
                            std::size_t maxBytes, OnOpen onOpen, OnMessage onMessage,
                            OnClose onClose) {
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto conn = std::make_shared<WsConnection>(std::move(socket), binary);
    auto& ws = conn->ws();
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws.read_message_max(maxBytes);
    auto [acceptError] = co_await ws.async_accept(asio::as_tuple(asio::use_awaitable));
    if (acceptError)
        co_return;
    auto id = onOpen(conn, slot.address());
    beast::flat_buffer buffer;
    for (;;) {
        auto [ec, n] = co_await ws.async_read(buffer, asio::as_tuple(asio::use_awaitable));
        if (ec)
            break;
        auto data = buffer.cdata();
        onMessage(id, *conn, ws.got_text(),
                  std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()));
        buffer.consume(buffer.size());
    }
    conn->markDead();
    onClose(id);
}

// ---------------------------------------------------------------------------------------------
// The relay's connections after the WebSocket handshake.
//
// Relay packets are small and many, so the per-packet path is kept short: every relay socket
// sits in one edge-triggered epoll set that the relay's event loop drains in batches; a read
// takes every complete frame that has arrived, client frames are unmasked in place and handed
// to the hub without a copy, and what the hub sends is framed by hand into one output buffer
// per connection that is written once after the read that produced it. The frames on the wire
// are ordinary WebSocket frames (RFC 6455, no extensions): pings are answered, fragmented
// messages are put together, text messages must be UTF-8, and a protocol error, an oversized
// message or a close frame ends the connection with a close handshake.

bool validUtf8(const uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        uint32_t cp;
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

// The close codes a peer may send (the same rule as the handshake library's).
bool validCloseCode(unsigned v) {
    if (v <= 999 || (v >= 1016 && v <= 2999))
        return false;
    switch (v) {
        case 1004:
        case 1005:
        case 1006:
        case 1014:
        case 1015:
            return false;
        default:
            return true;
    }
}

void unmask(uint8_t* p, std::size_t n, const uint8_t key[4]) {
    uint32_t k32;
    std::memcpy(&k32, key, 4);
    uint64_t k64 = (uint64_t{k32} << 32) | k32;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v ^= k64;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i)
        p[i] ^= key[i & 3];
}

class RelayEngine;

enum : uint8_t {
    kOpContinuation = 0x0,
    kOpText = 0x1,
    kOpBinary = 0x2,
    kOpClose = 0x8,
    kOpPing = 0x9,
    kOpPong = 0xa,
};

enum : uint16_t {
    kCloseNormal = 1000,
    kCloseProtocolError = 1002,
    kCloseBadPayload = 1007,
    kClosePolicy = 1008,
    kCloseTooBig = 1009,
};

struct RelayConn final : RelayPeerLink {
    RelayConn(RelayEngine& e, int f, RelayHub& h, std::size_t max, AddressCounter::Slot s)
        : engine(e), fd(f), hub(h), maxBytes(max), slot(std::move(s)) {}

    void sendFrame(std::span<const uint8_t> head, std::span<const uint8_t> body) override;
    void close() override;

    // Appends one frame; the payload is `head` then `body`.
    void append(uint8_t opcode, std::span<const uint8_t> head, std::span<const uint8_t> body);
    void closeWith(uint16_t code);

    RelayEngine& engine;
    int fd;
    RelayHub& hub;
    RelayHub::Peer* peer = nullptr;
    std::size_t maxBytes;
    AddressCounter::Slot slot;
    std::chrono::steady_clock::time_point joinBy{};

    std::vector<uint8_t> pendingIn;  // the start of a frame whose rest has not arrived
    std::vector<uint8_t> message;    // a fragmented message being put together
    bool inMessage = false;
    bool messageText = false;

    std::vector<uint8_t> out;  // framed bytes not yet written
    std::size_t outOff = 0;
    std::vector<std::size_t> frameEnds;  // end offset in `out` of each queued frame
    std::size_t frameHead = 0;           // frames before this index are written

    bool flushQueued = false;
    bool retryQueued = false;
    bool closeSent = false;        // our close frame is queued: send nothing after it
    bool closeAfterFlush = false;  // the close handshake is over once `out` is written
    bool dead = false;
    bool closingListed = false;
    std::chrono::steady_clock::time_point closeDeadline{};
};

class RelayEngine : public asio::execution_context::service {
public:
    using key_type = RelayEngine;
    static asio::execution_context::id id;

    explicit RelayEngine(asio::execution_context& context)
        : service(context),
          io_(static_cast<asio::io_context&>(context)),
          readBuffer_(kReadBufferBytes) {
        epollFd_ = epoll_create1(EPOLL_CLOEXEC);
        if (epollFd_ < 0)
            throw std::system_error(errno, std::generic_category(), "epoll_create1");
        epoll_ = std::make_unique<asio::posix::stream_descriptor>(io_, epollFd_);
        closeTimer_ = std::make_unique<asio::steady_timer>(io_);
        joinTimer_ = std::make_unique<asio::steady_timer>(io_);
        arm();
    }

    // How often connections are checked for having joined in time.
    void setJoinCheckInterval(std::chrono::milliseconds interval) { joinCheck_ = interval; }

    ~RelayEngine() override { shutdown(); }

    // Takes over an upgraded socket; `early` holds bytes the client sent after its handshake.
    // A connection that has not joined a match by `joinBy` is closed.
    void adopt(int fd, RelayHub& hub, std::size_t maxBytes, std::span<const uint8_t> early,
               AddressCounter::Slot slot,
               std::optional<std::chrono::steady_clock::time_point> joinBy) {
        // Every read and write here must come back at once, whatever mode the socket had.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        auto* c = new RelayConn(*this, fd, hub, maxBytes, std::move(slot));
        conns_.insert(c);
        if (joinBy) {
            c->joinBy = *joinBy;
            unjoined_.push_back(c);
            if (!joinTimerRunning_) {
                joinTimerRunning_ = true;
                scheduleJoinCheck();
            }
        }
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        ev.data.ptr = c;
        // Room for the longest frame allowed and the start of the next one.
        readBuffer_.resize(std::max(readBuffer_.size(), maxBytes + 16 * 1024));
        ++depth_;
        c->peer = hub.attach(c);
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0)
            die(*c);
        for (std::size_t off = 0; off < early.size() && !c->dead && !c->closeAfterFlush;) {
            std::size_t have = takePending(*c);
            std::size_t n = std::min(early.size() - off, readBuffer_.size() - have);
            std::memcpy(readBuffer_.data() + have, early.data() + off, n);
            off += n;
            consume(*c, have + n);
        }
        --depth_;
        settle();
    }

    void queueFlush(RelayConn& c) {
        if (depth_ == 0)
            return flush(c);
        if (!c.flushQueued) {
            c.flushQueued = true;
            dirty_.push_back(&c);
        }
    }

    void die(RelayConn& c) {
        if (c.dead)
            return;
        c.dead = true;
        dead_.push_back(&c);
        if (depth_ == 0 && !reapPosted_) {
            reapPosted_ = true;
            asio::post(io_, [this] {
                reapPosted_ = false;
                settle();
            });
        }
    }

    void closing(RelayConn& c) {
        // A peer that never answers our close frame, or never reads it, is cut off.
        if (c.closingListed)
            return;
        c.closingListed = true;
        c.closeDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        closing_.push_back(&c);
        if (!closeTimerRunning_) {
            closeTimerRunning_ = true;
            scheduleCloseCheck();
        }
    }

private:
    static constexpr std::size_t kReadBufferBytes = 64 * 1024;
    static constexpr int kMaxEvents = 256;
    static constexpr int kRoundsPerWake = 16;  // then the event loop's other work gets a turn
    static constexpr int kReadsPerTurn = 8;    // then other connections get their turn

    void shutdown() override {
        for (RelayConn* c : conns_) {
            ::close(c->fd);
            delete c;
        }
        conns_.clear();
        dirty_.clear();
        dead_.clear();
        retry_.clear();
        closing_.clear();
        unjoined_.clear();
        closeTimer_.reset();
        joinTimer_.reset();
        if (epoll_) {
            beast::error_code ignored;
            epoll_->close(ignored);
            epoll_.reset();
        }
    }

    // Waits in the event loop until a relay socket has something, then drains the lot.
    void arm() {
        epoll_->async_wait(asio::posix::descriptor_base::wait_read,
                           [this](const boost::system::error_code& ec) {
                               if (ec)
                                   return;
                               runBatch();
                               arm();
                           });
    }

    // Under load more events arrive while a batch is handled; taking them straight away costs
    // one call, where going back to the event loop costs a re-arm and a wait as well.
    void runBatch() {
        epoll_event events[kMaxEvents];
        for (int round = 0; round < kRoundsPerWake; ++round) {
            int n = epoll_wait(epollFd_, events, kMaxEvents, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            ++depth_;
            for (int i = 0; i < n; ++i) {
                auto& c = *static_cast<RelayConn*>(events[i].data.ptr);
                if (c.dead)
                    continue;
                uint32_t ev = events[i].events;
                // After a hang-up the end of the stream raises no further edge: read up to it.
                if (ev & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP))
                    readFrom(c, (ev & (EPOLLRDHUP | EPOLLERR | EPOLLHUP)) != 0);
                if (!c.dead && (events[i].events & EPOLLOUT) && c.outOff < c.out.size())
                    flush(c);
                flushDirty();
            }
            --depth_;
            settle();
        }
        runRetries();
    }

    // Connections that still had input after their turn.
    void runRetries() {
        if (retry_.empty())
            return;
        asio::post(io_, [this] {
            std::vector<RelayConn*> again;
            again.swap(retry_);
            ++depth_;
            for (RelayConn* c : again) {
                c->retryQueued = false;
                if (!c->dead)
                    readFrom(*c, false);
                flushDirty();
            }
            --depth_;
            settle();
            runRetries();
        });
    }

    void readFrom(RelayConn& c, bool toTheEnd) {
        for (int turn = 0; turn < kReadsPerTurn; ++turn) {
            if (c.dead || c.closeAfterFlush)
                return;
            std::size_t have = c.pendingIn.size();
            if (have)
                std::memcpy(readBuffer_.data(), c.pendingIn.data(), have);
            std::size_t room = readBuffer_.size() - have;
            ssize_t n = ::recv(c.fd, readBuffer_.data() + have, room, MSG_DONTWAIT);
            if (n > 0) {
                c.pendingIn.clear();
                consume(c, have + static_cast<std::size_t>(n));
                // A short read took everything there was; the next arrival raises a new edge.
                if (static_cast<std::size_t>(n) < room && !toTheEnd)
                    return;
                continue;
            }
            if (n < 0 && errno == EINTR) {
                --turn;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n == 0)
                flush(c);   // the answers to what came before the end still go out
            return die(c);  // end of stream or a socket error
        }
        if (!c.retryQueued && !c.dead) {
            c.retryQueued = true;
            retry_.push_back(&c);
        }
    }

    // Moves a connection's incomplete frame to the start of readBuffer_; returns its size.
    std::size_t takePending(RelayConn& c) {
        std::size_t have = c.pendingIn.size();
        if (have)
            std::memcpy(readBuffer_.data(), c.pendingIn.data(), have);
        c.pendingIn.clear();
        return have;
    }

    // Handles the complete frames at the start of readBuffer_[0, size) and keeps the rest.
    void consume(RelayConn& c, std::size_t size) {
        uint8_t* data = readBuffer_.data();
        std::size_t pos = 0;
        while (!c.dead && !c.closeAfterFlush) {
            std::size_t left = size - pos;
            if (left < 2)
                break;
            const uint8_t* h = data + pos;
            bool fin = (h[0] & 0x80) != 0;
            uint8_t opcode = h[0] & 0x0f;
            std::size_t header = 2;
            uint64_t length = h[1] & 0x7f;
            if (length == 126) {
                if (left < 4)
                    break;
                length = (uint64_t{h[2]} << 8) | h[3];
                header = 4;
                if (length < 126)
                    return c.closeWith(kCloseProtocolError);
            } else if (length == 127) {
                if (left < 10)
                    break;
                length = 0;
                for (int b = 0; b < 8; ++b)
                    length = (length << 8) | h[2 + b];
                header = 10;
                if (length < 65536 || (length >> 63) != 0)
                    return c.closeWith(kCloseProtocolError);
            }
            // No extension is negotiated, and a client must mask what it sends.
            if ((h[0] & 0x70) != 0 || (h[1] & 0x80) == 0)
                return c.closeWith(kCloseProtocolError);
            if (opcode >= kOpClose) {
                if (!fin || length > 125 || opcode > kOpPong)
                    return c.closeWith(kCloseProtocolError);
            } else {
                if (opcode > kOpBinary || (opcode == kOpContinuation) != c.inMessage)
                    return c.closeWith(kCloseProtocolError);
                uint64_t total = length + (opcode == kOpContinuation ? c.message.size() : 0);
                if (total > c.maxBytes)
                    return c.closeWith(kCloseTooBig);
            }
            header += 4;
            if (left < header + length)
                break;  // the rest of this frame is still on its way
            uint8_t* payload = data + pos + header;
            auto n = static_cast<std::size_t>(length);
            unmask(payload, n, payload - 4);
            pos += header + n;
            onWsFrame(c, fin, opcode, payload, n);
        }
        if (!c.dead && !c.closeAfterFlush && pos < size)
            c.pendingIn.assign(data + pos, data + size);
    }

    void onWsFrame(RelayConn& c, bool fin, uint8_t opcode, const uint8_t* p, std::size_t n) {
        switch (opcode) {
            case kOpPing:
                if (!c.closeSent)
                    c.append(kOpPong, {p, n}, {});
                return;
            case kOpPong:
                return;
            case kOpClose: {
                if (n == 1)
                    return c.closeWith(kCloseProtocolError);
                if (n >= 2) {
                    unsigned code = (unsigned{p[0]} << 8) | p[1];
                    if (!validCloseCode(code))
                        return c.closeWith(kCloseProtocolError);
                    if (!validUtf8(p + 2, n - 2))
                        return c.closeWith(kCloseBadPayload);
                }
                // Answer with the same code, then the connection is over.
                if (!c.closeSent) {
                    c.append(kOpClose, {p, std::min<std::size_t>(n, 2)}, {});
                    c.closeSent = true;
                }
                c.closeAfterFlush = true;
                closing(c);
                queueFlush(c);
                return;
            }
            default:
                break;
        }
        if (opcode != kOpContinuation && fin)
            return deliver(c, opcode == kOpText, p, n);
        if (opcode != kOpContinuation) {
            c.inMessage = true;
            c.messageText = opcode == kOpText;
            c.message.assign(p, p + n);
            return;
        }
        c.message.insert(c.message.end(), p, p + n);
        if (!fin)
            return;
        c.inMessage = false;
        std::vector<uint8_t> whole;
        whole.swap(c.message);
        deliver(c, c.messageText, whole.data(), whole.size());
    }

    void deliver(RelayConn& c, bool text, const uint8_t* p, std::size_t n) {
        if (text && !validUtf8(p, n))
            return c.closeWith(kCloseBadPayload);
        c.hub.onFrame(c.peer, {p, n});
    }

    void flush(RelayConn& c) {
        c.flushQueued = false;
        if (c.dead)
            return;
        while (c.outOff < c.out.size()) {
            std::size_t want = c.out.size() - c.outOff;
            ssize_t n = ::send(c.fd, c.out.data() + c.outOff, want, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;  // the next EPOLLOUT edge brings us back
                return die(c);
            }
            c.outOff += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < want)
                break;  // the socket buffer is full
        }
        if (c.outOff == c.out.size()) {
            c.out.clear();
            c.outOff = 0;
            c.frameEnds.clear();
            c.frameHead = 0;
            if (c.closeAfterFlush)
                die(c);
            return;
        }
        while (c.frameHead < c.frameEnds.size() && c.frameEnds[c.frameHead] <= c.outOff)
            ++c.frameHead;
    }

    void flushDirty() {
        for (std::size_t i = 0; i < dirty_.size(); ++i)
            flush(*dirty_[i]);
        dirty_.clear();
    }

    // Detaches and frees the connections that ended, outside any loop over them.
    void settle() {
        flushDirty();
        while (!dead_.empty()) {
            std::vector<RelayConn*> ended;
            ended.swap(dead_);
            ++depth_;
            for (RelayConn* c : ended) {
                ::close(c->fd);
                std::erase(retry_, c);
                std::erase(closing_, c);
                std::erase(unjoined_, c);
                c->hub.detach(c->peer);
                conns_.erase(c);
            }
            --depth_;
            flushDirty();
            for (RelayConn* c : ended)
                delete c;
        }
    }

    void scheduleCloseCheck() {
        closeTimer_->expires_after(std::chrono::seconds(1));
        closeTimer_->async_wait([this](const boost::system::error_code& ec) {
            if (ec)
                return;
            auto now = std::chrono::steady_clock::now();
            ++depth_;
            for (RelayConn* c : closing_) {
                if (c->closeDeadline <= now)
                    die(*c);
            }
            --depth_;
            settle();
            if (closing_.empty()) {
                closeTimerRunning_ = false;
                return;
            }
            scheduleCloseCheck();
        });
    }

    // Closes the connections whose time to join ran out before they joined.
    void scheduleJoinCheck() {
        joinTimer_->expires_after(joinCheck_);
        joinTimer_->async_wait([this](const boost::system::error_code& ec) {
            if (ec)
                return;
            auto now = std::chrono::steady_clock::now();
            ++depth_;
            std::vector<RelayConn*> waiting;
            for (RelayConn* c : unjoined_) {
                if (c->dead || c->closeSent || c->hub.joined(c->peer))
                    continue;
                if (c->joinBy > now) {
                    waiting.push_back(c);
                    continue;
                }
                c->hub.refuseUnjoined(c->peer);
                c->closeWith(kClosePolicy);
            }
            unjoined_.swap(waiting);
            --depth_;
            settle();
            if (unjoined_.empty()) {
                joinTimerRunning_ = false;
                return;
            }
            scheduleJoinCheck();
        });
    }

    asio::io_context& io_;
    int epollFd_ = -1;
    std::unique_ptr<asio::posix::stream_descriptor> epoll_;
    std::unique_ptr<asio::steady_timer> closeTimer_;
    bool closeTimerRunning_ = false;
    std::unique_ptr<asio::steady_timer> joinTimer_;
    bool joinTimerRunning_ = false;
    std::chrono::milliseconds joinCheck_{1000};
    std::vector<RelayConn*> unjoined_;
    std::vector<uint8_t> readBuffer_;
    std::unordered_set<RelayConn*> conns_;
    std::vector<RelayConn*> dirty_;
    std::vector<RelayConn*> dead_;
    std::vector<RelayConn*> retry_;
    std::vector<RelayConn*> closing_;
    int depth_ = 0;  // inside a pass over connections: writes and deaths wait for its end
    bool reapPosted_ = false;
};

asio::execution_context::id RelayEngine::id;

void RelayConn::append(uint8_t opcode, std::span<const uint8_t> head,
                       std::span<const uint8_t> body) {
    std::size_t n = head.size() + body.size();
    std::size_t at = out.size();
    std::size_t header = n < 126 ? 2 : (n < 65536 ? 4 : 10);
    out.resize(at + header + n);
    uint8_t* w = out.data() + at;
    w[0] = static_cast<uint8_t>(0x80 | opcode);
    if (n < 126) {
        w[1] = static_cast<uint8_t>(n);
    } else if (n < 65536) {
        w[1] = 126;
        w[2] = static_cast<uint8_t>(n >> 8);
        w[3] = static_cast<uint8_t>(n);
    } else {
        w[1] = 127;
        for (int b = 0; b < 8; ++b)
            w[2 + b] = static_cast<uint8_t>(uint64_t{n} >> (56 - 8 * b));
    }
    if (!head.empty())
        std::memcpy(w + header, head.data(), head.size());
    if (!body.empty())
        std::memcpy(w + header + head.size(), body.data(), body.size());
    frameEnds.push_back(out.size());
    engine.queueFlush(*this);
}

void RelayConn::sendFrame(std::span<const uint8_t> head, std::span<const uint8_t> body) {
    if (closeSent || dead)
        return;
    if (frameEnds.size() - frameHead >= kMaxQueuedFrames) {
        // A client that stops reading is dropped rather than buffered without bound.
        return engine.die(*this);
    }
    append(kOpBinary, head, body);
}

void RelayConn::close() {
    if (closeSent || dead)
        return;
    const uint8_t code[2] = {kCloseNormal >> 8, kCloseNormal & 0xff};
    append(kOpClose, code, {});
    closeSent = true;
    engine.closing(*this);
}

void RelayConn::closeWith(uint16_t code) {
    if (!closeSent) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
        append(kOpClose, bytes, {});
        closeSent = true;
    }
    closeAfterFlush = true;
    engine.closing(*this);
    engine.queueFlush(*this);
}

// Reads the upgrade request itself, so that bytes a client sends right behind it stay ours,
// lets Beast check it and answer, then hands the socket to the engine. The time to join counts
// from the accept, so the upgrade is bounded by it too.
asio::awaitable<void> relayHandshake(tcp::socket socket, AddressCounter::Slot slot, RelayHub& hub,
                                     std::size_t maxBytes, double joinSeconds) {
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    std::optional<std::chrono::steady_clock::time_point> joinBy;
    auto upgradeTime = std::chrono::steady_clock::duration(timeouts.handshake_timeout);
    if (joinSeconds > 0) {
        auto joinTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(joinSeconds));
        joinBy = std::chrono::steady_clock::now() + joinTime;
        upgradeTime = std::min(upgradeTime, joinTime);
    }
    beast::tcp_stream stream(std::move(socket));
    stream.expires_after(upgradeTime);
    beast::flat_buffer buffer;
    http::request<http::empty_body> request;
    auto [readError, n] =
        co_await http::async_read(stream, buffer, request, asio::as_tuple(asio::use_awaitable));
    if (readError)
        co_return;
    stream.expires_never();
    websocket::stream<beast::tcp_stream> ws(std::move(stream));
    ws.set_option(timeouts);
    auto [acceptError] = co_await ws.async_accept(request, asio::as_tuple(asio::use_awaitable));
    if (acceptError)
        co_return;
    tcp::socket upgraded = ws.next_layer().release_socket();
    int fd = upgraded.release(ignored);
    if (ignored || fd < 0)
        co_return;
    auto early = buffer.cdata();
    auto& engine = asio::use_service<RelayEngine>(
        static_cast<asio::io_context&>(upgraded.get_executor().context()));
    engine.adopt(fd, hub, maxBytes, {static_cast<const uint8_t*>(early.data()), early.size()},
                 std::move(slot), joinBy);
}

// Errors of the accept that say the process or the system has run out of something, as opposed
// to one connection that went wrong.
bool outOfResources(const boost::system::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == asio::error::no_memory ||
           (ec.category() == boost::system::system_category() && ec.value() == ENFILE);
}

template <typename Serve>
asio::awaitable<void> acceptLoop(tcp::acceptor acceptor, std::shared_ptr<AddressCounter> counter,
                                 Serve serveOne) {
    asio::steady_timer pause(acceptor.get_executor());
    std::chrono::milliseconds backoff{0};
    for (;;) {
        auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
        if (ec == asio::error::operation_aborted)
            co_return;
        if (ec && outOfResources(ec)) {
            // The connection stays in the backlog. Retrying at once would fail the same way
            // and spin; the connections already open go on being served meanwhile, and one of
            // them closing gives the descriptor back.
            if (backoff.count() == 0)
                std::cerr << "accept: " << ec.message() << "; new connections wait\n";
            backoff = std::min(std::max(backoff * 2, std::chrono::milliseconds(10)),
                               std::chrono::milliseconds(1000));
            pause.expires_after(backoff);
            auto [waitError] = co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
            if (waitError == asio::error::operation_aborted)
                co_return;
            continue;
        }
        if (ec)
            continue;  // that connection failed on its own (reset before it was taken)
        backoff = std::chrono::milliseconds(0);
        beast::error_code peerError;
        auto peer = socket.remote_endpoint(peerError);
        if (peerError)
            continue;
        auto slot = counter->take(peer.address().to_string());
        if (!slot) {
            beast::error_code ignored;
            socket.close(ignored);  // this address holds its share already
            continue;
        }
        asio::co_spawn(acceptor.get_executor(), serveOne(std::move(socket), std::move(*slot)),
                       asio::detached);
    }
}

tcp::acceptor bind(asio::io_context& io, const std::string& address, uint16_t port) {
    tcp::endpoint endpoint(asio::ip::make_address(address), port);
    tcp::acceptor acceptor(io);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    return acceptor;
}

}  // namespace

uint16_t listenForRequests(asio::io_context& io, const ServerConfig& config, GameService& service) {
    tcp::acceptor acceptor = bind(io, config.bindAddress, config.port);
    uint16_t port = acceptor.local_endpoint().port();
    std::size_t maxBytes = config.maxRequestBytes;
    auto serveOne = [&service, maxBytes](tcp::socket socket, AddressCounter::Slot slot) {
        return serve(
            std::move(socket), std::move(slot), false, maxBytes,
            [&service](const std::shared_ptr<WsConnection>& c, const std::string& address) {
                return service.open(c, address);
            },
            [&service](uint64_t id, WsConnection& conn, bool text, std::span<const uint8_t> d) {
                if (!text) {
                    conn.sendText(R"({"answer":"error","error":{"request":"BINARY_FRAME"}})");
                    return;
                }
                service.handleText(
                    id, std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
            },
            [&service](uint64_t id) { service.close(id); });
    };
    auto counter = std::make_shared<AddressCounter>(config.maxConnectionsPerAddress);
    asio::co_spawn(io, acceptLoop(std::move(acceptor), counter, serveOne), asio::detached);
    return port;
}

uint16_t listenForRelay(asio::io_context& io, const ServerConfig& config, RelayHub& hub) {
    tcp::acceptor acceptor = bind(io, config.bindAddress, config.relayPort);
    uint16_t port = acceptor.local_endpoint().port();
    std::size_t maxBytes = config.maxRelayFrameBytes;
    double joinSeconds = config.unjoinedRelayTimeoutSeconds;
    // created now, on the thread that owns the server
    auto& engine = asio::use_service<RelayEngine>(io);
    if (joinSeconds > 0) {
        auto quarter = static_cast<int64_t>(joinSeconds * 250);
        engine.setJoinCheckInterval(
            std::chrono::milliseconds(std::clamp<int64_t>(quarter, 10, 1000)));
    }
    auto serveOne = [&hub, maxBytes, joinSeconds](tcp::socket socket, AddressCounter::Slot slot) {
        return relayHandshake(std::move(socket), std::move(slot), hub, maxBytes, joinSeconds);
    };
    auto counter = std::make_shared<AddressCounter>(config.maxConnectionsPerAddress);
    asio::co_spawn(io, acceptLoop(std::move(acceptor), counter, serveOne), asio::detached);
    return port;
}

}  // namespace kw::server
