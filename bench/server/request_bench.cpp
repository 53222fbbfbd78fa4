// Custom events per second through the request loop (pinned to core 0), with p50/p99 latency:
// a read-only event, an event that writes (durable, one fsync per answer), and the read-only
// event again while other players log in with argon2id at its production cost.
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
#include <nlohmann/json.hpp>
#include <thread>

#include "server/kingsward_server.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Spread round-robin over four threads, this is eight event clients on each, plus two login
// clients in the mode that uses them.
constexpr int kClients = 32;
constexpr int kClientThreads = 4;
constexpr int kLoginClients = 8;

// A player that sends the next request as soon as the previous one is answered.
class Looper : public std::enable_shared_from_this<Looper> {
public:
    Looper(asio::io_context& io, std::vector<std::string> script, std::atomic<bool>& measuring,
           std::vector<int64_t>& latencies)
        : ws_(io), script_(std::move(script)), measuring_(measuring), latencies_(latencies) {}

    // Blocks through connect, handshake and setup, so it is called before the client threads run.
    // The closing send() only begins the asynchronous loop, whose handlers wait for a thread to
    // run the io_context.
    void start(uint16_t port) {
        tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
        ws_.next_layer().connect(ep);
        ws_.next_layer().set_option(tcp::no_delay(true));
        ws_.handshake("127.0.0.1", "/");
        // The first lines of the script (register, log in) run once, synchronously.
        while (next_ < setup_) {
            ws_.write(asio::buffer(script_[next_++]));
            // Each setup reply is awaited before the next line goes out, so the login is not sent
            // until the registration has been answered. The reply's content is not checked.
            beast::flat_buffer b;
            ws_.read(b);
        }
        send();
    }
    // Sets how many leading script lines run once. It must be called before start() and be smaller
    // than the script's size, because send() takes a remainder by the number of lines left.
    void setSetup(std::size_t n) { setup_ = n; }
    void stop() { stopped_ = true; }

private:
    void send() {
        if (stopped_)
            return;
        const std::string& text = script_[setup_ + (next_++ - setup_) % (script_.size() - setup_)];
        // One timestamp is enough, since the next request is not sent before this one is answered.
        sentAt_ = Clock::now();
        ws_.async_write(asio::buffer(text), [self = shared_from_this()](auto ec, std::size_t) {
            if (ec)
                return;
            self->ws_.async_read(self->buffer_, [self](beast::error_code rec, std::size_t) {
                if (rec)
                    return;
                self->buffer_.consume(self->buffer_.size());
                // The flag is tested when the answer arrives, so a request sent shortly before the
                // window opens still counts if its answer falls inside.
                if (self->measuring_) {
                    self->latencies_.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   Clock::now() - self->sentAt_)
                                                   .count());
                }
                // This runs from a completion handler, so the endless loop does not deepen the
                // stack.
                self->send();
            });
        });
    }

    beast::websocket::stream<tcp::socket> ws_;
    std::vector<std::string> script_;
    std::size_t setup_ = 0;
    std::size_t next_ = 0;
    std::atomic<bool>& measuring_;
    std::vector<int64_t>& latencies_;
    Clock::time_point sentAt_;
    beast::flat_buffer buffer_;
    bool stopped_ = false;
};

// The values are passed as the benchmark's argument and cast back from state.range(0).
enum Mode { kReadOnly = 0, kWrite = 1, kReadDuringLogins = 2 };

void BM_CustomEvents(benchmark::State& state) {
    auto mode = static_cast<Mode>(state.range(0));
    // The process id keeps concurrent runs apart, and a directory of its own lets one remove_all
    // clear the database with any files beside it.
    auto dir = std::filesystem::temp_directory_path() / fmt::format("kw-req-bench-{}", getpid());
    std::filesystem::create_directories(dir);
    kw::server::ServerConfig config;
    config.port = 0;
    config.relayPort = 0;
    config.database = (dir / "bench.db").string();
    config.requestCpu = 0;
    // Rate and burst are set far beyond what 32 clients can reach, so that the server's work is
    // measured and not its request limit.
    config.requestRate = 1e9;
    config.requestBurst = 1e9;
    config.hashThreads = 2;
    // The modes without a login load hash passwords only during setup, so a low cost merely
    // shortens the start. The login mode keeps the configured default, as hashing is the load it
    // studies.
    if (mode != kReadDuringLogins)
        config.hashCost = {1, 8192};
    config.lockoutThreshold = 1 << 30;

    for (auto _ : state) {
        kw::server::KingswardServer server(config);
        server.start();
        std::atomic<bool> measuring{false};
        std::vector<std::unique_ptr<asio::io_context>> ios;
        for (int t = 0; t < kClientThreads; ++t)
            ios.push_back(std::make_unique<asio::io_context>());
        // One vector per client: 0 to 31 for events, 32 to 39 for logins. The outer vector is
        // sized up front, so the references held by the clients stay valid.
        std::vector<std::vector<int64_t>> latencies(kClients + kLoginClients);
        std::vector<std::shared_ptr<Looper>> loopers;
        for (int c = 0; c < kClients; ++c) {
            std::string name = fmt::format("player{}", c);
            std::vector<std::string> script{
                Json{{"request", "register"}, {"userName", name}, {"password", "pw"}}.dump(),
                Json{{"request", "authenticate"}, {"userName", name}, {"password", "pw"}}.dump()};
            if (mode == kWrite) {
                // Fifty requests with different values, so that consecutive events of a player do
                // not repeat the same number. After 50 the script starts again at 1.
                for (int w = 1; w <= 50; ++w) {
                    script.push_back(Json{{"request", "event"},
                                          {"eventKey", "SINGLE_NORMAL"},
                                          {"attributes", {{"SINGLE_NORMAL", w}, {"time", 1e6}}}}
                                         .dump());
                }
            } else {
                script.push_back(Json{{"request", "event"},
                                      {"eventKey", "checkVersion"},
                                      {"attributes", {{"versionId", 104002}}}}
                                     .dump());
            }
            auto l =
                std::make_shared<Looper>(*ios[c % kClientThreads], script, measuring, latencies[c]);
            // Register and authenticate run once; the event lines repeat.
            l->setSetup(2);
            loopers.push_back(l);
        }
        std::vector<std::shared_ptr<Looper>> logins;
        if (mode == kReadDuringLogins) {
            for (int c = 0; c < kLoginClients; ++c) {
                std::string name = fmt::format("login{}", c);
                std::vector<std::string> script{
                    Json{{"request", "register"}, {"userName", name}, {"password", "pw"}}.dump(),
                    Json{{"request", "authenticate"}, {"userName", name}, {"password", "pw"}}
                        .dump()};
                auto l = std::make_shared<Looper>(*ios[c % kClientThreads], script, measuring,
                                                  latencies[kClients + c]);
                // Only the registration is setup here, so the single line left, authenticate,
                // repeats for as long as the client runs.
                l->setSetup(1);
                logins.push_back(l);
            }
        }
        // All clients finish their blocking setup in turn before the threads below start, so
        // registrations are not part of the measured time.
        for (auto& l : loopers)
            l->start(server.port());
        for (auto& l : logins)
            l->start(server.port());
        std::vector<std::thread> threads;
        for (int t = 0; t < kClientThreads; ++t) {
            threads.emplace_back([&, t] {
                cpu_set_t set;
                CPU_ZERO(&set);
                // Clients take cores 3 to 6, away from core 0, where the request loop is pinned.
                CPU_SET(3 + t, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                ios[t]->run();
            });
        }
        // Lets the request loops settle for a second before the first CPU reading and the window.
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
        // The clients always have a request pending, so run() would not return by itself soon;
        // stop() leaves those handlers uncompleted.
        for (auto& io : ios)
            io->stop();
        for (auto& t : threads)
            t.join();

        // The threads are joined by now, so the vectors can be read without a lock. Only event
        // clients are merged, which keeps slow logins out of the percentiles and the event rate.
        std::vector<int64_t> events;
        for (int c = 0; c < kClients; ++c) {
            events.insert(events.end(), latencies[c].begin(), latencies[c].end());
        }
        // Outside the login mode these vectors are empty and the sum is 0.
        std::size_t loginCount = 0;
        for (int c = kClients; c < kClients + kLoginClients; ++c)
            loginCount += latencies[c].size();
        std::sort(events.begin(), events.end());
        // Uses the truncated rank: 2001 samples and q = 0.5 read index 1000. Samples are
        // nanoseconds, the result microseconds.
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
    }
    std::filesystem::remove_all(dir);
}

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
