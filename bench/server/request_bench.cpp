// Custom events per second through the request loop (pinned to core 0), with p50/p99 latency:
// a read-only event, an event that writes (each a new single-player best, durable, one fsync per
// answer), and the read-only event again while other players log in with argon2id at its
// production cost.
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

#include "server/game_rules.h"
#include "server/kingsward_server.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Players are spread over the client threads by index modulo four, so each thread drives 8 event
// players and, when there are log-in players, 2 of those.
constexpr int kClients = 32;
constexpr int kClientThreads = 4;
constexpr int kLoginClients = 8;

// A player that sends the next request as soon as the previous one is answered: the lines of
// its script once, then the requests `next(n)` makes, n = 0, 1, 2...
class Looper : public std::enable_shared_from_this<Looper> {
public:
    // The references must outlive the player and its pending handlers. `latencies` belongs to this
    // player alone, which is why the handler appends to it without a lock, while `measuring` and
    // `refused` are shared by all players and therefore atomic.
    Looper(asio::io_context& io, std::vector<std::string> script,
           std::function<std::string(std::size_t)> next, std::atomic<bool>& measuring,
           std::vector<int64_t>& latencies, std::atomic<int64_t>& refused)
        : ws_(io),
          script_(std::move(script)),
          next_(std::move(next)),
          measuring_(measuring),
          latencies_(latencies),
          refused_(refused) {}

    // Blocks through connect, handshake and script, then queues the first looped write. The
    // handlers of that write run only once the io_context does, so this is called before the
    // client threads start.
    void start(uint16_t port) {
        tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
        ws_.next_layer().connect(ep);
        // Without this the kernel could hold small frames back to merge them, and that delay would
        // count as server latency.
        ws_.next_layer().set_option(tcp::no_delay(true));
        ws_.handshake("127.0.0.1", "/");
        // The script (register, log in) runs once, synchronously.
        for (const std::string& line : script_) {
            ws_.write(asio::buffer(line));
            beast::flat_buffer b;
            ws_.read(b);
        }
        send();
    }
    void stop() { stopped_ = true; }
    // The first refusal this player got, if any.
    const std::string& firstRefusal() const { return firstRefusal_; }

private:
    // One link of the loop: write, read the answer, call send() again. At most one request is in
    // flight per player, so the single text_, sentAt_ and buffer_ are enough. Once stopped_ is
    // seen, or a write or read fails, nothing new is queued and the handlers' hold on the player
    // ends.
    void send() {
        if (stopped_)
            return;
        // The text is a member because async_write only refers to its bytes, which must stay put
        // until the write completes. It is built before the clock is read, so making the JSON is
        // not part of the latency.
        text_ = next_(sent_++);
        sentAt_ = Clock::now();
        ws_.async_write(asio::buffer(text_), [self = shared_from_this()](auto ec, std::size_t) {
            if (ec)
                return;
            self->ws_.async_read(self->buffer_, [self](beast::error_code rec, std::size_t) {
                if (rec)
                    return;
                std::string_view answer(static_cast<const char*>(self->buffer_.data().data()),
                                        self->buffer_.size());
                // A refusal is recognised by the quoted word "error" anywhere in the answer,
                // without parsing the JSON, to keep the client's own cost low.
                bool refused = answer.find("\"error\"") != std::string_view::npos;
                self->buffer_.consume(self->buffer_.size());
                if (refused) {
                    // Refusals count during warm-up too, not just while measuring.
                    ++self->refused_;
                    if (self->firstRefusal_.empty())
                        self->firstRefusal_ = std::string(answer);
                }
                // The flag is checked when the answer arrives: a request sent just before the
                // window but answered inside it counts, and one answered after the window does
                // not. Refused answers are timed as well.
                if (self->measuring_) {
                    self->latencies_.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   Clock::now() - self->sentAt_)
                                                   .count());
                }
                self->send();
            });
        });
    }

    beast::websocket::stream<tcp::socket> ws_;
    std::vector<std::string> script_;
    std::function<std::string(std::size_t)> next_;
    std::string text_;
    std::size_t sent_ = 0;
    std::atomic<bool>& measuring_;
    std::vector<int64_t>& latencies_;
    std::atomic<int64_t>& refused_;
    std::string firstRefusal_;
    Clock::time_point sentAt_;
    beast::flat_buffer buffer_;
    bool stopped_ = false;
};

// The values are the benchmark's `mode` argument, cast back in BM_CustomEvents.
enum Mode { kReadOnly = 0, kWrite = 1, kReadDuringLogins = 2 };

void BM_CustomEvents(benchmark::State& state) {
    auto mode = static_cast<Mode>(state.range(0));
    // The process id keeps two runs at the same time from sharing a database.
    auto dir = std::filesystem::temp_directory_path() / fmt::format("kw-req-bench-{}", getpid());
    std::filesystem::create_directories(dir);
    kw::server::ServerConfig config;
    config.port = 0;
    config.relayPort = 0;
    config.database = (dir / "bench.db").string();
    config.requestCpu = 0;
    // Players send as fast as they are answered, so the rate limit is lifted far above what they
    // can reach; otherwise the run would measure refusals.
    config.requestRate = 1e9;
    config.requestBurst = 1e9;
    config.hashThreads = 2;
    // Only the log-in mode keeps the configuration's default hash cost. In the others hashing is
    // mere set-up, done once per register and log-in, so it is made cheaper.
    if (mode != kReadDuringLogins)
        config.hashCost = {1, 8192};
    config.lockoutThreshold = 1 << 30;
    config.maxConnectionsPerAddress = 0;  // every client is on loopback

    for (auto _ : state) {
        // The server's clock runs a billion times faster than the wall clock (a microsecond is
        // a thousand seconds to it), so that the players' sessions hold the game time of every
        // score they post.
        int64_t t0 = kw::server::systemClockMs();
        auto began = Clock::now();
        // Milliseconds are returned, so each real microsecond adds 1,000,000 of them. Ten real
        // seconds add 10^13 ms, far inside the range of int64_t.
        kw::server::KingswardServer server(config, [t0, began] {
            auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
            return t0 + us.count() * 1'000'000;
        });
        server.start();
        std::atomic<bool> measuring{false};
        std::atomic<int64_t> refused{0};
        std::vector<std::unique_ptr<asio::io_context>> ios;
        for (int t = 0; t < kClientThreads; ++t)
            ios.push_back(std::make_unique<asio::io_context>());
        // Sized once and never resized, because the players keep references to its elements. Slots
        // 0 to 31 are the event players', 32 to 39 the log-in players'.
        std::vector<std::vector<int64_t>> latencies(kClients + kLoginClients);
        std::vector<std::shared_ptr<Looper>> loopers;
        for (int c = 0; c < kClients; ++c) {
            std::string name = fmt::format("player{}", c);
            std::vector<std::string> script{
                Json{{"request", "register"}, {"userName", name}, {"password", "pw"}}.dump(),
                Json{{"request", "authenticate"}, {"userName", name}, {"password", "pw"}}.dump()};
            std::function<std::string(std::size_t)> next;
            if (mode == kWrite) {
                // Every score is a new best, one wave further than the last, in just over the
                // least time that wave takes: each is accepted, boarded and committed.
                next = [](std::size_t n) {
                    // The first request, n = 0, posts wave 1, the next wave 2, and so on; sent_
                    // never goes back, so no score repeats.
                    auto wave = static_cast<int64_t>(n) + 1;
                    double least = kw::server::rules::minimumSecondsToReach(wave);
                    return Json{{"request", "event"},
                                {"eventKey", "SINGLE_NORMAL"},
                                {"attributes", {{"SINGLE_NORMAL", wave}, {"time", least + 1}}}}
                        .dump();
                };
            } else {
                // Serialised once and copied for each request, since it never changes.
                std::string check = Json{{"request", "event"},
                                         {"eventKey", "checkVersion"},
                                         {"attributes", {{"versionId", 104002}}}}
                                        .dump();
                next = [check](std::size_t) { return check; };
            }
            loopers.push_back(std::make_shared<Looper>(*ios[c % kClientThreads], script, next,
                                                       measuring, latencies[c], refused));
        }
        std::vector<std::shared_ptr<Looper>> logins;
        if (mode == kReadDuringLogins) {
            for (int c = 0; c < kLoginClients; ++c) {
                std::string name = fmt::format("login{}", c);
                // The script only registers; logging in is the looped request itself, so every
                // pass costs the server a password check.
                std::vector<std::string> script{
                    Json{{"request", "register"}, {"userName", name}, {"password", "pw"}}.dump()};
                std::string login = Json{
                    {"request", "authenticate"},
                    {"userName", name},
                    {"password", "pw"}}.dump();
                logins.push_back(std::make_shared<Looper>(
                    *ios[c % kClientThreads], script, [login](std::size_t) { return login; },
                    measuring, latencies[kClients + c], refused));
            }
        }
        for (auto& l : loopers)
            l->start(server.port());
        for (auto& l : logins)
            l->start(server.port());
        // The threads start after the players because run() returns as soon as its context has no
        // work, and there is no work guard: the write each player has queued is what keeps it
        // running.
        std::vector<std::thread> threads;
        for (int t = 0; t < kClientThreads; ++t) {
            threads.emplace_back([&, t] {
                cpu_set_t set;
                CPU_ZERO(&set);
                // Client threads take cores 3 to 6, away from the request loop on core 0. Where
                // such a core does not exist the call fails and the thread stays unpinned.
                CPU_SET(3 + t, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                ios[t]->run();
            });
        }
        // A second of warm-up under full load, with nothing recorded.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double cpu0 = server.requestThreadCpuSeconds();
        measuring = true;
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        measuring = false;
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double cpu1 = server.requestThreadCpuSeconds();
        for (auto& l : loopers)
            l->stop();
        for (auto& l : logins)
            l->stop();
        // Stopping the contexts abandons the requests still in flight, so the joins below need not
        // wait for answers.
        for (auto& io : ios)
            io->stop();
        // The latencies and first refusals belong to the client threads until this join; they are
        // read only after it.
        for (auto& t : threads)
            t.join();

        // Only the event players' samples enter the percentiles and events_per_s; log-ins are just
        // counted, or their slow hashing would swamp the figures.
        std::vector<int64_t> events;
        for (int c = 0; c < kClients; ++c) {
            events.insert(events.end(), latencies[c].begin(), latencies[c].end());
        }
        std::size_t loginCount = 0;
        for (int c = kClients; c < kClients + kLoginClients; ++c)
            loginCount += latencies[c].size();
        std::sort(events.begin(), events.end());
        // Takes the sample at the rounded-down rank and turns nanoseconds into microseconds: with
        // 200 samples, p99 is index 197 (0.99 * 199 = 197.01). No samples give 0.
        auto pct = [&](double q) {
            return events.empty() ? 0.0
                                  : static_cast<double>(events[static_cast<std::size_t>(
                                        q * static_cast<double>(events.size() - 1))]) /
                                        1e3;
        };
        state.counters["events_per_s"] = static_cast<double>(events.size()) / seconds;
        state.counters["p50_us"] = pct(0.5);
        state.counters["p99_us"] = pct(0.99);
        state.counters["request_cpu_pct"] = 100.0 * (cpu1 - cpu0) / seconds;
        if (mode == kReadDuringLogins) {
            state.counters["logins_per_s"] = static_cast<double>(loginCount) / seconds;
        }
        // One refusal is enough to fail the run, since refused answers are among the samples. The
        // text shown is that of the first player in list order to have one, not necessarily the
        // earliest.
        if (refused > 0) {
            std::string first;
            for (const auto& l : loopers)
                if (first.empty())
                    first = l->firstRefusal();
            for (const auto& l : logins)
                if (first.empty())
                    first = l->firstRefusal();
            state.SkipWithError(
                fmt::format("{} requests were refused, first {}", refused.load(), first).c_str());
        }
    }
    std::filesystem::remove_all(dir);
}

// One iteration is enough, as the body times its own five-second window and reports through the
// counters. The database is removed only after the loop, so a further iteration would reopen it
// with the names already registered.
BENCHMARK(BM_CustomEvents)
    ->ArgName("mode")
    ->Arg(kReadOnly)
    ->Arg(kWrite)
    ->Arg(kReadDuringLogins)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
