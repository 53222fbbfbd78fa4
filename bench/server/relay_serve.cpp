// The relay alone, for load clients outside this program: opens N matches whose seats take the
// tokens "bench-<match>-<seat>" (seat 0 or 1), prints the relay port, and serves until SIGTERM. The
// side-by-side comparison in docs/performance.md drives it.
//   kw_relay_serve MATCHES [RELAY_PORT]
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "server/kingsward_server.h"

namespace {
std::sig_atomic_t volatile stopRequested = 0;
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kw_relay_serve MATCHES [RELAY_PORT]\n");
        return 2;
    }
    int matches = std::stoi(argv[1]);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    kw::server::ServerConfig config;
    config.port = 0;
    config.relayPort = argc > 2 ? static_cast<uint16_t>(std::stoi(argv[2])) : 0;
    auto db =
        std::filesystem::temp_directory_path() / fmt::format("kw-relay-serve-{}.db", getpid());
    config.database = db.string();
    config.relayJoinTimeoutSeconds = 3600;
    config.unjoinedRelayTimeoutSeconds = 600;  // thousands of players connect before they join
    config.maxConnectionsPerAddress = 0;       // and all of them from loopback
    {
        kw::server::KingswardServer server(config);
        server.start();
        for (int m = 0; m < matches; ++m) {
            server.openRelayMatch(
                {fmt::format("m{}", m),
                 {{{"a", fmt::format("bench-{}-0", m)}, {"b", fmt::format("bench-{}-1", m)}}}});
        }
        std::printf("relay-port=%d\n", server.relayPort());
        std::fflush(stdout);
        std::signal(SIGINT, [](int) { stopRequested = 1; });
        std::signal(SIGTERM, [](int) { stopRequested = 1; });
        while (!stopRequested)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.stop();
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(db.string() + suffix);
    return 0;
}
