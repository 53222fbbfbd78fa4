// N concurrent relayed matches, two players each sending a lane state four times a second:
// packets per second through the relay, relay latency (p50, p99) and the relay thread's CPU.
// The server runs in a child process (each side needs a socket per player) with its relay
// pinned to core 0; the players run on four client threads pinned to cores 1 to 4.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "common/relay_record.h"
#include "server/kingsward_server.h"
#include "server/relay/relay_protocol.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kInterval = std::chrono::milliseconds(250);
constexpr int kClientThreads = 4;

std::string token(int match, int seat) {
    return fmt::format("bench-{}-{}", match, seat);
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

struct Shared {
    std::atomic<bool> measuring{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
};

// One player: joins, waits for ready, then sends a lane state to the other peer every 250 ms.
class Player : public std::enable_shared_from_this<Player> {
public:
    Player(asio::io_context& io, Shared& shared, std::vector<int64_t>& latencies, int match,
           int seat)
        : ws_(io), timer_(io), shared_(shared), latencies_(latencies), match_(match), seat_(seat) {}

    void start(const tcp::endpoint& endpoint, Clock::duration offset) {
        offset_ = offset;
        ws_.next_layer().async_connect(endpoint, [self = shared_from_this()](auto ec) {
            if (ec)
                return self->fail();
            self->ws_.next_layer().set_option(tcp::no_delay(true));
            self->ws_.async_handshake("127.0.0.1", "/", [self](auto hec) {
                if (hec)
                    return self->fail();
                self->ws_.binary(true);
                std::string t = token(self->match_, self->seat_);
                self->join_.assign(1, kw::relay::kJoin);
                self->join_.insert(self->join_.end(), t.begin(), t.end());
                self->write(self->join_);
                self->read();
            });
        });
    }

private:
    void fail() { ++shared_.failed; }

    void write(const std::vector<uint8_t>& frame) {
        if (writing_)
            return;  // at 4 a second a write never overlaps the next; skip if it does
        writing_ = true;
        ws_.async_write(asio::buffer(frame),
                        [self = shared_from_this()](auto, std::size_t) { self->writing_ = false; });
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            self->onFrame();
            self->buffer_.consume(self->buffer_.size());
            self->read();
        });
    }

    void onFrame() {
        auto data = buffer_.cdata();
        const auto* d = static_cast<const uint8_t*>(data.data());
        if (data.size() == 0)
            return;
        if (d[0] == kw::relay::kReady) {
            ++shared_.ready;
            timer_.expires_after(offset_);
            tick();
        } else if (d[0] == kw::relay::kPacket && shared_.measuring) {
            auto record = kw::RelayRecord::decode({d + 6, data.size() - 6});
            if (!record)
                return;
            auto sent = record->getString(14);
            if (sent)
                latencies_.push_back(nowNs() - std::stoll(*sent));
        }
    }

    void tick() {
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->shared_.stopping)
                return;
            self->sendState();
            self->timer_.expires_at(self->timer_.expiry() + kInterval);
            self->tick();
        });
    }

    // The thirteen strings the game sends, plus the send time for the latency figure.
    void sendState() {
        kw::RelayRecord r;
        r.setString(1, "Orc").setString(2, "12").setString(3, "1450").setString(4, "4/20");
        r.setString(5, "35").setString(6, "1450/2000").setString(7, "50 + 10");
        r.setString(8, "2/Second").setString(9, "3").setString(10, "240").setString(11, "77");
        r.setString(12, "5").setString(13, "Alive").setString(14, std::to_string(nowNs()));
        frame_.assign(7, 0);
        frame_[0] = kw::relay::kSend;
        kw::relay::putI32(frame_.data() + 1, 2);
        frame_[6] = 1;
        frame_.push_back(static_cast<uint8_t>(2 - seat_));
        r.encode(frame_);
        write(frame_);
    }

    beast::websocket::stream<tcp::socket> ws_;
    asio::steady_timer timer_;
    Shared& shared_;
    std::vector<int64_t>& latencies_;
    int match_;
    int seat_;
    Clock::duration offset_{};
    beast::flat_buffer buffer_;
    std::vector<uint8_t> join_;
    std::vector<uint8_t> frame_;
    bool writing_ = false;
};

void raiseFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Child: runs the server with `matches` relay matches opened, prints the relay port, and prints
// the relay thread's CPU seconds each time a line arrives on stdin.
[[noreturn]] void serveChild(int matches, int in, int out) {
    raiseFileLimit();
    kw::server::ServerConfig config;
    config.port = 0;
    config.relayPort = 0;
    config.database =
        (std::filesystem::temp_directory_path() / fmt::format("kw-relay-bench-{}.db", getpid()))
            .string();
    config.relayCpu = 0;
    config.relayJoinTimeoutSeconds = 600;
    config.unjoinedRelayTimeoutSeconds = 600;  // thousands of players connect before they join
    config.maxConnectionsPerAddress = 0;       // and all of them from loopback
    int code = 0;
    {
        kw::server::KingswardServer server(config);
        server.start();
        for (int m = 0; m < matches; ++m) {
            server.openRelayMatch(
                {fmt::format("m{}", m), {{{"a", token(m, 0)}, {"b", token(m, 1)}}}});
        }
        FILE* w = fdopen(out, "w");
        fmt::print(w, "{}\n", server.relayPort());
        fflush(w);
        FILE* r = fdopen(in, "r");
        char line[64];
        while (fgets(line, sizeof line, r)) {
            auto stats = server.relayStats();
            fmt::print(w, "{} {} {}\n", server.relayThreadCpuSeconds(), stats.packetsOut,
                       stats.rejected);
            fflush(w);
        }
        server.stop();
    }
    std::remove(config.database.c_str());
    std::remove((config.database + "-wal").c_str());
    std::remove((config.database + "-shm").c_str());
    _exit(code);
}

void BM_RelayMatches(benchmark::State& state) {
    const int matches = static_cast<int>(state.range(0));
    const auto measureFor = std::chrono::seconds(10);
    raiseFileLimit();
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return state.SkipWithError("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        serveChild(matches, toChild[0], fromChild[1]);
    }
    close(toChild[0]);
    close(fromChild[1]);
    FILE* fromServer = fdopen(fromChild[0], "r");
    FILE* toServer = fdopen(toChild[1], "w");
    int relayPort = 0;
    if (fscanf(fromServer, "%d", &relayPort) != 1)
        return state.SkipWithError("server did not start");
    auto askServer = [&] {
        fmt::print(toServer, "cpu\n");
        fflush(toServer);
        double cpu = 0;
        unsigned long long out = 0, rejected = 0;
        if (fscanf(fromServer, "%lf %llu %llu", &cpu, &out, &rejected) != 3)
            cpu = -1;
        return std::tuple{cpu, out, rejected};
    };

    for (auto _ : state) {
        Shared shared;
        std::vector<std::unique_ptr<asio::io_context>> ios;
        std::vector<std::vector<int64_t>> latencies(kClientThreads);
        for (int t = 0; t < kClientThreads; ++t)
            ios.push_back(std::make_unique<asio::io_context>());
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                               static_cast<uint16_t>(relayPort));
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> offsetMs(0, 249);
        for (int m = 0; m < matches; ++m) {
            for (int seat = 0; seat < 2; ++seat) {
                int t = (2 * m + seat) % kClientThreads;
                auto p = std::make_shared<Player>(*ios[t], shared, latencies[t], m, seat);
                p->start(endpoint, std::chrono::milliseconds(offsetMs(rng)));
            }
        }
        std::vector<std::thread> threads;
        for (int t = 0; t < kClientThreads; ++t) {
            threads.emplace_back([&, t] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(1 + t, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                ios[t]->run();
            });
        }
        auto deadline = Clock::now() + std::chrono::seconds(60);
        while (shared.ready < 2 * matches && shared.failed == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (shared.ready < 2 * matches) {
            state.SkipWithError(fmt::format("only {} of {} players ready ({} failed)",
                                            shared.ready.load(), 2 * matches, shared.failed.load())
                                    .c_str());
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));  // every player's timer running
            auto [cpu0, out0, rej0] = askServer();
            shared.measuring = true;
            auto start = Clock::now();
            std::this_thread::sleep_for(measureFor);
            shared.measuring = false;
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            auto [cpu1, out1, rej1] = askServer();
            std::vector<int64_t> all;
            for (auto& v : latencies)
                all.insert(all.end(), v.begin(), v.end());
            std::sort(all.begin(), all.end());
            auto pct = [&](double q) {
                return all.empty() ? 0.0
                                   : static_cast<double>(all[static_cast<std::size_t>(
                                         q * static_cast<double>(all.size() - 1))]) /
                                         1e3;
            };
            state.counters["matches"] = matches;
            state.counters["packets_per_s"] = static_cast<double>(out1 - out0) / seconds;
            state.counters["p50_us"] = pct(0.50);
            state.counters["p99_us"] = pct(0.99);
            state.counters["relay_cpu_pct"] = 100.0 * (cpu1 - cpu0) / seconds;
            state.counters["rejected"] = static_cast<double>(rej1 - rej0);
        }
        shared.stopping = true;
        for (auto& io : ios)
            io->stop();
        for (auto& t : threads)
            t.join();
    }
    fclose(toServer);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(fromServer);
}

BENCHMARK(BM_RelayMatches)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
