// The Beast coroutine code of the server, kept in one translation unit because it compiles slowly.
#include "server/net/ws_transport.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <iostream>

namespace kw::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kMaxQueuedFrames = 1024;

// One accepted WebSocket with an outgoing queue: Beast allows one write at a time, and the
// close frame must wait for the frames queued before it.
class WsConnection : public ClientLink,
                     public RelayPeerLink,
                     public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(tcp::socket socket, bool binary) : ws_(std::move(socket)), binary_(binary) {}

    websocket::stream<tcp::socket>& ws() { return ws_; }

    void sendText(std::string text) override {
        sendFrame(std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end()));
    }

    void sendFrame(Frame frame) override {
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
    }

    websocket::stream<tcp::socket> ws_;
    bool binary_;
    std::deque<Frame> queue_;
    bool writing_ = false;
    bool closing_ = false;
    bool dead_ = false;
};

template <typename OnOpen, typename OnMessage, typename OnClose>
asio::awaitable<void> serve(tcp::socket socket, bool binary, std::size_t maxBytes, OnOpen onOpen,
                            OnMessage onMessage, OnClose onClose) {
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto conn = std::make_shared<WsConnection>(std::move(socket), binary);
    auto& ws = conn->ws();
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    if (binary) {
        // Relay players send several packets a second, so a dead peer shows up as a TCP error
        // soon enough; the idle timer's re-arming per packet costs more than it finds.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
    }
    ws.set_option(timeouts);
    ws.read_message_max(maxBytes);
    auto [acceptError] = co_await ws.async_accept(asio::as_tuple(asio::use_awaitable));
    if (acceptError)
        co_return;
    auto id = onOpen(conn);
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

template <typename Serve>
asio::awaitable<void> acceptLoop(tcp::acceptor acceptor, Serve serveOne) {
    for (;;) {
        auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
        if (ec) {
            if (ec == asio::error::operation_aborted)
                co_return;
            continue;  // e.g. out of descriptors: keep serving the connections we have
        }
        asio::co_spawn(acceptor.get_executor(), serveOne(std::move(socket)), asio::detached);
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
    auto serveOne = [&service, maxBytes](tcp::socket socket) {
        return serve(
            std::move(socket), false, maxBytes,
            [&service](const std::shared_ptr<WsConnection>& c) { return service.open(c); },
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
    asio::co_spawn(io, acceptLoop(std::move(acceptor), serveOne), asio::detached);
    return port;
}

uint16_t listenForRelay(asio::io_context& io, const ServerConfig& config, RelayHub& hub) {
    tcp::acceptor acceptor = bind(io, config.bindAddress, config.relayPort);
    uint16_t port = acceptor.local_endpoint().port();
    std::size_t maxBytes = config.maxRelayFrameBytes;
    auto serveOne = [&hub, maxBytes](tcp::socket socket) {
        return serve(
            std::move(socket), true, maxBytes,
            [&hub](const std::shared_ptr<WsConnection>& c) {
                return hub.attach(static_cast<RelayPeerLink*>(c.get()));
            },
            [&hub](RelayHub::Peer* peer, WsConnection&, bool, std::span<const uint8_t> d) {
                hub.onFrame(peer, d);
            },
            [&hub](RelayHub::Peer* peer) { hub.detach(peer); });
    };
    asio::co_spawn(io, acceptLoop(std::move(acceptor), serveOne), asio::detached);
    return port;
}

}  // namespace kw::server
