// MessageSocket on a Beast WebSocket stream, run by a network thread of its own.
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

#include "platform/backend/message_socket.h"

namespace kw {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Ws = beast::websocket::stream<tcp::socket>;
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

class DesktopSocket final : public MessageSocket {
public:
    explicit DesktopSocket(Options options) : options_(options) {}

    ~DesktopSocket() override {
        guard_.reset();
        io_.stop();
        if (thread_.joinable())
            thread_.join();
    }

    void open(const std::string& host, uint16_t port) override {
        if (thread_.joinable())
            return;
        host_ = host;
        port_ = port;
        asio::co_spawn(io_, run(), asio::detached);
        thread_ = std::thread([this] { io_.run(); });
    }

    void send(std::string_view data) override {
        asio::post(io_, [this, connection = seen_, data = std::string(data)]() mutable {
            // The main thread may not have seen the loss of the connection it sends on yet;
            // its message must not go out on the next one.
            if (!open_ || connection != connection_)
                return;
            outgoing_.push_back(std::move(data));
            if (!writing_)
                writeNext();
        });
    }

    void close() override {
        asio::post(io_, [this] {
            stopped_ = true;
            wait_.cancel();
            if (!ws_)
                return;
            // Ends a read, a connect or a handshake alike; run() then reports the Closed.
            beast::error_code ignored;
            ws_->next_layer().shutdown(tcp::socket::shutdown_both, ignored);
            ws_->next_layer().close(ignored);
        });
    }

    void poll(std::vector<Event>& out) override {
        std::lock_guard lock(mutex_);
        for (Event& e : inbox_) {
            if (e.kind == Event::Opened)
                ++seen_;
            out.push_back(std::move(e));
        }
        inbox_.clear();
    }

private:
    void toMain(Event::Kind kind, std::string data = {}) {
        std::lock_guard lock(mutex_);
        inbox_.push_back({kind, std::move(data)});
    }

    void writeNext() {
        writing_ = true;
        ws_->binary(options_.binary);
        ws_->async_write(asio::buffer(outgoing_.front()),
                         [this](beast::error_code ec, std::size_t) {
                             writing_ = false;
                             // A lost connection drops what is queued for it.
                             if (ec || !open_) {
                                 outgoing_.clear();
                                 return;
                             }
                             outgoing_.pop_front();
                             if (!outgoing_.empty())
                                 writeNext();
                         });
    }

    asio::awaitable<void> run() {
        tcp::resolver resolver(io_);
        for (;;) {
            auto [re, endpoints] =
                co_await resolver.async_resolve(host_, std::to_string(port_), kAwait);
            if (!re && !stopped_) {
                ws_ = std::make_unique<Ws>(io_);
                auto [ce, ep] = co_await asio::async_connect(ws_->next_layer(), endpoints, kAwait);
                beast::error_code he = ce;
                if (!ce) {
                    ws_->next_layer().set_option(tcp::no_delay(true));
                    std::tie(he) = co_await ws_->async_handshake(host_, "/", kAwait);
                }
                if (!he && !stopped_) {
                    ++connection_;
                    open_ = true;
                    toMain(Event::Opened);
                    beast::flat_buffer buffer;
                    for (;;) {
                        auto [ec, n] = co_await ws_->async_read(buffer, kAwait);
                        if (ec)
                            break;
                        if (ws_->got_binary() == options_.binary)
                            toMain(Event::Message, beast::buffers_to_string(buffer.data()));
                        buffer.consume(buffer.size());
                    }
                    open_ = false;
                }
                // A write may still hold the stream; the socket is closed and the stream kept
                // until a new one replaces it.
                beast::error_code ignored;
                ws_->next_layer().close(ignored);
                // The queue's front is the buffer of a write in flight; that write's handler
                // clears the queue when it fails.
                if (!writing_)
                    outgoing_.clear();
            }
            toMain(Event::Closed);
            if (!options_.reconnect || stopped_)
                co_return;
            wait_.expires_after(options_.reconnectDelay);
            co_await wait_.async_wait(kAwait);
            if (stopped_)
                co_return;
            while (writing_) {
                // Let a failing write finish before the stream is replaced.
                wait_.expires_after(std::chrono::milliseconds(10));
                co_await wait_.async_wait(kAwait);
            }
            if (stopped_)
                co_return;
        }
    }

    const Options options_;
    std::string host_;
    uint16_t port_ = 0;

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_{io_.get_executor()};
    std::thread thread_;

    // Network thread only.
    asio::steady_timer wait_{io_};
    std::unique_ptr<Ws> ws_;
    std::deque<std::string> outgoing_;
    bool writing_ = false;
    bool open_ = false;
    bool stopped_ = false;
    uint64_t connection_ = 0;  // connections opened so far

    // Main thread only: the Opened events handed out, which names the connection sends go on.
    uint64_t seen_ = 0;

    std::mutex mutex_;
    std::vector<Event> inbox_;
};

}  // namespace

std::unique_ptr<MessageSocket> platformSocket(MessageSocket::Options options) {
    return std::make_unique<DesktopSocket>(options);
}

}  // namespace kw
