// Beast WebSocket client of the relay's binary frames (docs/protocol.md).
#include "platform/backend/ws_relay_session.h"

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/backend/relay_frames.h"

namespace kw {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

struct WsRelaySession::Impl {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
    std::thread thread;
    RelayConnectionRecord record;

    // Network thread only.
    std::unique_ptr<beast::websocket::stream<tcp::socket>> ws;
    std::deque<std::vector<uint8_t>> outgoing;
    bool writing = false;
    bool open = false;

    std::atomic<int> ownPeer{0};
    std::mutex mutex;
    std::vector<std::function<void(const RelayCallbacks&)>> inbox;

    void toMain(std::function<void(const RelayCallbacks&)> f) {
        std::lock_guard lock(mutex);
        inbox.push_back(std::move(f));
    }

    void write(std::vector<uint8_t> frame) {
        if (!open)
            return;
        outgoing.push_back(std::move(frame));
        if (!writing)
            writeNext();
    }

    void writeNext() {
        writing = true;
        ws->binary(true);
        ws->async_write(asio::buffer(outgoing.front()), [this](beast::error_code ec, std::size_t) {
            outgoing.pop_front();
            if (ec || outgoing.empty()) {
                writing = false;
                return;
            }
            writeNext();
        });
    }

    void onFrame(const uint8_t* d, std::size_t n) {
        auto incoming = relay::read({d, n});
        if (!incoming)
            return;
        if (const auto* joined = std::get_if<relay::Joined>(&*incoming)) {
            ownPeer = joined->peerId;
        } else if (const auto* c = std::get_if<relay::PeerConnected>(&*incoming)) {
            toMain([peer = c->peerId](const RelayCallbacks& cb) {
                if (cb.playerConnected)
                    cb.playerConnected(peer);
            });
        } else if (const auto* dc = std::get_if<relay::PeerDisconnected>(&*incoming)) {
            toMain([peer = dc->peerId](const RelayCallbacks& cb) {
                if (cb.playerDisconnected)
                    cb.playerDisconnected(peer);
            });
        } else if (std::holds_alternative<relay::Ready>(*incoming)) {
            toMain([](const RelayCallbacks& cb) {
                if (cb.ready)
                    cb.ready(true);
            });
        } else if (auto* p = std::get_if<RelayPacket>(&*incoming)) {
            toMain([packet = std::move(*p)](const RelayCallbacks& cb) {
                if (cb.packet)
                    cb.packet(packet);
            });
        }
        // Errors are the relay's to log; a refused join ends in a close.
    }

    asio::awaitable<void> run() {
        tcp::resolver resolver(io);
        auto [re, endpoints] = co_await resolver.async_resolve(
            record.host, std::to_string(record.port), asio::as_tuple(asio::use_awaitable));
        if (!re) {
            ws = std::make_unique<beast::websocket::stream<tcp::socket>>(io);
            auto [ce, ep] = co_await asio::async_connect(ws->next_layer(), endpoints,
                                                         asio::as_tuple(asio::use_awaitable));
            beast::error_code he = ce;
            if (!ce) {
                ws->next_layer().set_option(tcp::no_delay(true));
                std::tie(he) = co_await ws->async_handshake(record.host, "/",
                                                            asio::as_tuple(asio::use_awaitable));
            }
            if (!he) {
                open = true;
                write(relay::joinFrame(record.accessToken));
                beast::flat_buffer buffer;
                for (;;) {
                    auto [ec, n] =
                        co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
                    if (ec)
                        break;
                    auto data = buffer.cdata();
                    onFrame(static_cast<const uint8_t*>(data.data()), data.size());
                    buffer.consume(buffer.size());
                }
                open = false;
            }
        }
        ownPeer = 0;
        toMain([](const RelayCallbacks& c) {
            if (c.ready)
                c.ready(false);
        });
    }
};

WsRelaySession::WsRelaySession() : impl_(std::make_unique<Impl>()) {}

WsRelaySession::~WsRelaySession() {
    impl_->guard.reset();
    impl_->io.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

void WsRelaySession::configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) {
    impl_->record = record;
    callbacks_ = std::move(callbacks);
}

void WsRelaySession::connect() {
    if (impl_->thread.joinable())
        return;  // one session per object
    asio::co_spawn(impl_->io, impl_->run(), asio::detached);
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

void WsRelaySession::send(int opCode, DeliveryIntent intent, const RelayRecord& data,
                          const std::vector<int>& targetPeers) {
    std::vector<uint8_t> frame = relay::sendFrame(opCode, intent, data, targetPeers);
    asio::post(impl_->io, [impl = impl_.get(), frame = std::move(frame)]() mutable {
        impl->write(std::move(frame));
    });
}

void WsRelaySession::disconnect() {
    asio::post(impl_->io, [impl = impl_.get()] {
        if (!impl->ws || !impl->open)
            return;
        beast::error_code ignored;
        impl->ws->next_layer().shutdown(tcp::socket::shutdown_both, ignored);
        impl->ws->next_layer().close(ignored);
    });
}

void WsRelaySession::poll() {
    std::vector<std::function<void(const RelayCallbacks&)>> work;
    {
        std::lock_guard lock(impl_->mutex);
        work.swap(impl_->inbox);
    }
    for (auto& f : work)
        f(callbacks_);
}

int WsRelaySession::peerId() const {
    return impl_->ownPeer;
}

}  // namespace kw
