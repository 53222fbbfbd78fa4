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

    // Connections that never get anywhere are closed, and one address cannot hold many.
    double unauthenticatedTimeoutSeconds = 60;  // a request connection not logged in by then
    double unjoinedRelayTimeoutSeconds = 10;    // a relay connection that has not joined by then
    int maxConnectionsPerAddress = 32;          // on each port; 0 for no limit

    // Password hashes wait in a queue that is fair across addresses and connections.
    std::size_t hashQueueLimit = 64;        // waiting jobs; beyond, the lightest sender wins
    std::size_t hashJobsPerConnection = 2;  // waiting or running, per connection

    // A relayed match moves ratings only when it lasted this long on the server's clock, and
    // the same two players move each other's ratings at most so many times in 24 hours.
    double ratedMatchMinSeconds = 30;
    int ratedMatchesPerPairPerDay = 5;

    // Challenges held at once per challenger, and invitations or matches per challenged player.
    int challengesPerSender = 5;
    int challengesPerRecipient = 10;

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
