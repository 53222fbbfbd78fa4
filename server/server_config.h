// Every setting of kingsward-server, filled from the command line.
#pragma once

#include <cstdint>
#include <string>

#include "server/accounts/password_hasher.h"

namespace kw::server {

struct ServerConfig {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 7350;                  // requests, answers and pushed messages (JSON)
    uint16_t relayPort = 7351;             // match packets (binary)
    std::string publicHost = "127.0.0.1";  // the relay host named in match-found messages
    // A file path for SQLite, or a postgres:// / postgresql:// URL.
    std::string database = "kingsward.db";

    int64_t minClientVersion = 0;  // checkVersion lets in versionId >= this

    int lockoutThreshold = 5;  // consecutive failed logins that lock an account
    int lockoutSeconds = 60;   // how long it stays locked
    unsigned hashThreads = 2;
    HashCost hashCost;

    double matchTimeoutSeconds = 30;  // a search without an opponent ends with match-not-found
    int relayJoinTimeoutSeconds =
        60;  // a relay match both players have not joined by then is dropped

    std::size_t maxRequestBytes = 16 * 1024;
    double requestRate = 50;  // requests a second per connection, sustained
    double requestBurst = 100;
    std::size_t maxRelayFrameBytes = 4 * 1024;
    double relayRate = 40;  // packets a second per relay player (the game sends about 9)
    double relayBurst = 80;

    // Pin the event-loop threads to one core each (-1: let the scheduler place them).
    int requestCpu = -1;
    int relayCpu = -1;
};

}  // namespace kw::server
