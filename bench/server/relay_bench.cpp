// N concurrent relayed matches, two players each sending a lane state four times a second:
// packets per second through the relay, relay latency (p50, p99) and the relay thread's CPU.
// The server runs in a child process (each side needs a socket per player) with its relay
// pinned to core 0; the players (bench/server/ws_load_client.h) run on four client threads
// pinned to cores 1 to 4, those of them the process may run on.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <tuple>

#include "bench/server/ws_load_client.h"
#include "server/kingsward_server.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using kw::bench::Clock;

constexpr int kClientThreads = 4;

// The child opens matches with these strings and each player joins with its own, so both processes
// must build them the same way. Match 3, seat 1 gives "bench-3-1".
std::string token(int match, int seat) {
    return fmt::format("bench-{}-{}", match, seat);
}

// Child: runs the server with `matches` relay matches opened, prints the relay port, and prints
// the relay thread's CPU seconds each time a line arrives on stdin.
[[noreturn]] void serveChild(int matches, int in, int out) {
    kw::bench::raiseFileLimit();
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
    kw::bench::raiseFileLimit();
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
        kw::bench::LoadState load;
        kw::bench::ClientThreads clients(kClientThreads, 1);
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                               static_cast<uint16_t>(relayPort));
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> offsetMs(0, 249);
        for (int m = 0; m < matches; ++m) {
            for (int seat = 0; seat < 2; ++seat) {
                int t = (2 * m + seat) % kClientThreads;
                auto p = std::make_shared<kw::bench::RelayPlayer>(clients.io(t), load,
                                                                  clients.latencies(t), m, seat);
                clients.start(t, p, endpoint, "/", std::chrono::milliseconds(offsetMs(rng)));
            }
        }
        if (!kw::bench::waitForPlayers(load, 2 * matches, std::chrono::seconds(60))) {
            state.SkipWithError(kw::bench::notReadyError(load, 2 * matches).c_str());
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));  // every player's timer running
            auto [cpu0, out0, rej0] = askServer();
            load.measuring = true;
            auto start = Clock::now();
            std::this_thread::sleep_for(measureFor);
            load.measuring = false;
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            auto [cpu1, out1, rej1] = askServer();
            load.stopping = true;
            clients.stop();  // the latencies are the client threads' until they have stopped
            auto all = clients.sortedLatencies();
            auto pct = [&](double q) { return kw::bench::quantile(all, q) / 1e3; };
            state.counters["matches"] = matches;
            state.counters["packets_per_s"] = static_cast<double>(out1 - out0) / seconds;
            state.counters["p50_us"] = pct(0.50);
            state.counters["p99_us"] = pct(0.99);
            state.counters["relay_cpu_pct"] = 100.0 * (cpu1 - cpu0) / seconds;
            state.counters["rejected"] = static_cast<double>(rej1 - rej0);
        }
        load.stopping = true;
        clients.stop();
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
