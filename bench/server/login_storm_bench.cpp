// An honest player's log-in while a storm of password requests hits the server, at the
// production argon2id cost: the storm's connections send their requests all at once (and, when
// sustained, send another for every answer), and a player who registered beforehand logs in on a
// fresh connection every 0.3 s, the first 0.3 s into the storm. Reports the honest log-ins' wait
// and how the storm's requests were answered.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/kingsward_server.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using Ws = beast::websocket::stream<tcp::socket>;

void open(Ws& ws, const std::string& from, uint16_t port) {
    ws.next_layer().open(tcp::v4());
    ws.next_layer().bind(tcp::endpoint(asio::ip::make_address(from), 0));
    ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    ws.handshake("127.0.0.1", "/");
}

// How the storm's requests were answered: busy at once, refused by the connection's request
// rate before any queue, or hashed (and then found wrong, or registered).
struct Tally {
    std::atomic<int64_t> busy{0};
    std::atomic<int64_t> rateLimited{0};
    std::atomic<int64_t> hashed{0};
};

// One storm connection: a burst of requests, then (when sustained) one more per answer.
class Storm : public std::enable_shared_from_this<Storm> {
public:
    // `request(n)` is the text of the connection's n-th request.
    Storm(asio::io_context& io, std::function<std::string(int)> request, bool sustained,
          Tally& tally)
        : ws_(io), request_(std::move(request)), sustained_(sustained), tally_(tally) {}

    void start(const std::string& from, uint16_t port, int burst) {
        open(ws_, from, port);
        for (int i = 0; i < burst; ++i)
            ws_.write(asio::buffer(request_(sent_++)));
        read();
    }
    void stop() { stopped_ = true; }

private:
    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            if (text.find("BUSY") != std::string::npos)
                ++self->tally_.busy;
            else if (text.find("RATE_LIMITED") != std::string::npos)
                ++self->tally_.rateLimited;
            else
                ++self->tally_.hashed;
            if (self->sustained_ && !self->stopped_) {
                ++self->toSend_;
                if (!self->writing_)
                    self->writeNext();
            }
            self->read();
        });
    }
    void writeNext() {
        writing_ = true;
        current_ = request_(sent_++);
        ws_.async_write(asio::buffer(current_), [self = shared_from_this()](auto ec, std::size_t) {
            if (ec)
                return;
            if (--self->toSend_ > 0 && !self->stopped_)
                return self->writeNext();
            self->writing_ = false;
        });
    }

    Ws ws_;
    std::function<std::string(int)> request_;
    std::string current_;
    int sent_ = 0;
    bool sustained_;
    Tally& tally_;
    beast::flat_buffer buffer_;
    int toSend_ = 0;
    bool writing_ = false;
    std::atomic<bool> stopped_{false};
};

enum Mode { kAuthBurst = 0, kAuthSustained = 1, kRegisterSustained = 2, kAuthOtherAddress = 3 };

void BM_HonestLoginDuringStorm(benchmark::State& state) {
    auto mode = static_cast<Mode>(state.range(0));
    auto dir = std::filesystem::temp_directory_path() / fmt::format("kw-storm-bench-{}", getpid());
    std::filesystem::create_directories(dir);
    kw::server::ServerConfig config;
    config.port = 0;
    config.relayPort = 0;
    config.database = (dir / "bench.db").string();
    config.lockoutThreshold = 1 << 30;  // the storm guesses unknown names; no lock-out in play

    const bool registers = mode == kRegisterSustained;
    const int connections = registers ? 10 : 20;
    const int burst = 100;  // 2,000 log-ins or 1,000 registrations at once
    const bool sustained = mode != kAuthBurst;
    const std::string stormFrom = mode == kAuthOtherAddress ? "127.0.0.2" : "127.0.0.1";
    constexpr int kHonestLogins = 10;

    for (auto _ : state) {
        std::filesystem::remove(config.database);
        kw::server::KingswardServer server(config);
        server.start();
        {
            asio::io_context io;
            Ws ws(io);
            open(ws, "127.0.0.1", server.port());
            ws.write(asio::buffer(
                Json{{"request", "register"}, {"userName", "honest"}, {"password", "pw"}}.dump()));
            beast::flat_buffer b;
            ws.read(b);
        }

        Tally tally;
        asio::io_context io;
        auto work = asio::make_work_guard(io);
        std::vector<std::shared_ptr<Storm>> storm;
        for (int c = 0; c < connections; ++c) {
            // New names every time, so that each registration is hashed.
            auto request = [registers, c](int n) {
                return (registers ? Json{{"request", "register"},
                                         {"userName", fmt::format("s{}n{}", c, n)},
                                         {"password", "pw"}}
                                  : Json{{"request", "authenticate"},
                                         {"userName", fmt::format("nobody{}", c)},
                                         {"password", "guess"}})
                    .dump();
            };
            storm.push_back(std::make_shared<Storm>(io, request, sustained, tally));
        }
        auto started = Clock::now();
        for (auto& s : storm)
            s->start(stormFrom, server.port(), burst);
        std::thread runner([&] { io.run(); });

        std::vector<double> waits;
        for (int i = 0; i < kHonestLogins; ++i) {
            std::this_thread::sleep_until(started + std::chrono::milliseconds(300 * (i + 1)));
            asio::io_context own;
            Ws ws(own);
            open(ws, "127.0.0.1", server.port());
            auto sent = Clock::now();
            ws.write(asio::buffer(Json{
                {"request", "authenticate"},
                {"userName", "honest"},
                {"password", "pw"}}.dump()));
            beast::flat_buffer b;
            ws.read(b);
            waits.push_back(std::chrono::duration<double>(Clock::now() - sent).count());
            if (beast::buffers_to_string(b.data()).find("authToken") == std::string::npos)
                state.SkipWithError("the honest log-in was refused");
        }
        for (auto& s : storm)
            s->stop();
        work.reset();
        io.stop();
        runner.join();
        server.stop();

        std::sort(waits.begin(), waits.end());
        state.counters["honest_p50_s"] = waits[waits.size() / 2];
        state.counters["honest_max_s"] = waits.back();
        state.counters["storm_busy"] = static_cast<double>(tally.busy);
        state.counters["storm_rate_limited"] = static_cast<double>(tally.rateLimited);
        state.counters["storm_hashed"] = static_cast<double>(tally.hashed);
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_HonestLoginDuringStorm)
    ->ArgName("mode")
    ->Arg(kAuthBurst)
    ->Arg(kAuthSustained)
    ->Arg(kRegisterSustained)
    ->Arg(kAuthOtherAddress)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
