// kingsward-server: command-line options, start-up and clean shutdown on SIGINT/SIGTERM.
#include <fmt/format.h>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "server/kingsward_server.h"

namespace {

// Turns the command line into a ServerConfig, runs a KingswardServer with it and waits for a
// signal to stop. Options are parsed in a first try block, where a failure prints this text and
// exits with 2; failures of the server itself are caught by a second block and exit with 1. The
// signal handlers just set a flag that the main thread polls, so the shutdown runs as ordinary
// code. The defaults quoted here are plain text, while the effective ones are those a new
// ServerConfig holds, so the two must be kept in step.
constexpr const char* kUsage = R"(usage: kingsward-server [options]
  --bind ADDRESS               address to listen on (default 127.0.0.1)
  --port N                     request port; 0 picks a free one and prints it (default 7350)
  --relay-port N               relay port; 0 picks a free one (default 7351)
  --public-host HOST           relay host named in match-found messages (default 127.0.0.1)
  --database PATH|URL          SQLite file, or a postgres:// URL (default kingsward.db)
  --min-client-version N       lowest versionId that may log in (default 0)
  --lockout-attempts N         failed logins in a row that lock an account (default 5)
  --lockout-seconds N          how long the lock lasts (default 60)
  --hash-threads N             argon2id worker threads (default 2)
  --hash-ops N                 argon2id passes (default 2)
  --hash-memory-kib N          argon2id memory in KiB (default 19456)
  --match-timeout SECONDS      search time before match-not-found (default 30)
  --relay-join-timeout SECONDS time both players have to join the relay (default 60)
  --request-rate N             requests a second per connection (default 50)
  --login-timeout SECONDS      a request connection not logged in by then is closed (default 60)
  --relay-unjoined-timeout SECONDS
                               a relay connection that has not joined by then is closed
                               (default 10)
  --max-connections-per-address N
                               connections one address may hold on each port; 0: no limit
                               (default 32)
  --hash-queue N               password hashes waiting at most; beyond, busy (default 64)
  --hash-jobs-per-connection N password hashes one connection may have waiting or running
                               (default 2)
  --rated-match-seconds S      server time a match must last to move ratings (default 30)
  --rated-matches-per-pair N   rating moves between the same two players in 24 hours
                               (default 5)
  --challenges-per-sender N    challenges one player may hold open (default 5)
  --challenges-per-recipient N open invitations and challenges one player may be sent
                               (default 10)
  --relay-rate N               relay packets a second per player (default 40)
  --request-cpu N              pin the request loop to core N
  --relay-cpu N                pin the relay loop to core N
)";

// A volatile sig_atomic_t is a type that a signal handler may write while the main thread reads
// it.
std::sig_atomic_t volatile stopRequested = 0;

}  // namespace

int main(int argc, char** argv) {
    kw::server::ServerConfig config;
    try {
        // Starts at 1 to skip the program name. Options apply from left to right, so a repeated
        // one keeps its last value.
        for (int i = 1; i < argc; ++i) {
            std::string_view arg = argv[i];
            // Tested before the value check because help takes no value. It ends the program at
            // once, so later arguments are not examined.
            if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            }
            // Comes before the name is looked up, so an unknown option in last place is also
            // reported as needing a value.
            if (i + 1 >= argc)
                throw std::invalid_argument(fmt::format("{} needs a value", arg));
            // Steps over the value, so the loop's own increment lands on the next option. Whatever
            // follows is taken as the value, which lets a negative number such as -1 through.
            std::string value = argv[++i];
            // Names are compared whole and the value is a separate argument, so a form like
            // --port=7350 matches no branch.
            if (arg == "--bind") {
                config.bindAddress = value;
            } else if (arg == "--port") {
                // The number parsers throw on text that doesn't start with a number, and the catch
                // below reports it like any other bad option.
                config.port = static_cast<uint16_t>(std::stoul(value));
            } else if (arg == "--relay-port") {
                config.relayPort = static_cast<uint16_t>(std::stoul(value));
            } else if (arg == "--public-host") {
                config.publicHost = value;
            } else if (arg == "--database") {
                config.database = value;
            } else if (arg == "--min-client-version") {
                config.minClientVersion = std::stoll(value);
            } else if (arg == "--lockout-attempts") {
                config.lockoutThreshold = std::stoi(value);
            } else if (arg == "--lockout-seconds") {
                config.lockoutSeconds = std::stoi(value);
            } else if (arg == "--hash-threads") {
                config.hashThreads = static_cast<unsigned>(std::stoul(value));
            } else if (arg == "--hash-ops") {
                config.hashCost.opsLimit = std::stoull(value);
            } else if (arg == "--hash-memory-kib") {
                // The option is in KiB and the config in bytes: 19456 becomes 19922944.
                config.hashCost.memLimitBytes = std::stoull(value) * 1024;
            } else if (arg == "--match-timeout") {
                // Read with stod, so a fraction such as 2.5 is accepted; options parsed with stoi
                // or stoul are whole numbers.
                config.matchTimeoutSeconds = std::stod(value);
            } else if (arg == "--relay-join-timeout") {
                config.relayJoinTimeoutSeconds = std::stoi(value);
            } else if (arg == "--request-rate") {
                config.requestRate = std::stod(value);
                // The burst has no option of its own and follows the rate: 50 a second allows a
                // burst of 100. If the option is absent, both keep the config's own values.
                config.requestBurst = 2 * config.requestRate;
            } else if (arg == "--relay-rate") {
                config.relayRate = std::stod(value);
                // Same rule as for requests: a rate of 40 gives a burst of 80.
                config.relayBurst = 2 * config.relayRate;
            } else if (arg == "--login-timeout") {
                config.unauthenticatedTimeoutSeconds = std::stod(value);
            } else if (arg == "--relay-unjoined-timeout") {
                config.unjoinedRelayTimeoutSeconds = std::stod(value);
            } else if (arg == "--max-connections-per-address") {
                config.maxConnectionsPerAddress = std::stoi(value);
            } else if (arg == "--hash-queue") {
                config.hashQueueLimit = std::stoul(value);
            } else if (arg == "--hash-jobs-per-connection") {
                config.hashJobsPerConnection = std::stoul(value);
            } else if (arg == "--rated-match-seconds") {
                config.ratedMatchMinSeconds = std::stod(value);
            } else if (arg == "--rated-matches-per-pair") {
                config.ratedMatchesPerPairPerDay = std::stoi(value);
            } else if (arg == "--challenges-per-sender") {
                config.challengesPerSender = std::stoi(value);
            } else if (arg == "--challenges-per-recipient") {
                config.challengesPerRecipient = std::stoi(value);
            } else if (arg == "--request-cpu") {
                // A negative core number leaves the thread unpinned, since pin() returns early for
                // it.
                config.requestCpu = std::stoi(value);
            } else if (arg == "--relay-cpu") {
                config.relayCpu = std::stoi(value);
            } else {
                throw std::invalid_argument(fmt::format("unknown option {}", arg));
            }
        }
    } catch (const std::exception& e) {
        // Goes to stderr, unlike the help text, so standard output stays free for the listening
        // line.
        std::cerr << "kingsward-server: " << e.what() << "\n" << kUsage;
        return 2;
    }

    try {
        // Lives inside the try block, so its destructor has already run when the catch prints an
        // error from start() or stop().
        kw::server::KingswardServer server(config);
        server.start();
        // Printed after start() has bound both ports, so it shows the numbers actually chosen when
        // 0 was given. The endl flushes, which lets a program reading this through a pipe see it
        // right away.
        std::cout << fmt::format("kingsward-server listening port={} relay-port={}", server.port(),
                                 server.relayPort())
                  << std::endl;
        // Lambdas without captures convert to the plain function pointers that signal() needs.
        // They do nothing but set the flag, because stop() waits and joins threads, which a signal
        // handler must not do.
        std::signal(SIGINT, [](int) { stopRequested = 1; });
        std::signal(SIGTERM, [](int) { stopRequested = 1; });
        // Polling means a signal is acted on within about 100 milliseconds.
        while (!stopRequested)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Called explicitly so that an exception from it reaches the catch below; thrown from the
        // destructor, it would end the process.
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "kingsward-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
