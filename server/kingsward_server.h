// The whole back-end in one object: storage, password pool, request loop and relay loop.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <thread>

#include "server/accounts/password_hasher.h"
#include "server/db/storage.h"
#include "server/game_service.h"
#include "server/relay/relay_hub.h"
#include "server/server_config.h"

namespace kw::server {

// Opens SQLite for a path, PostgreSQL for a postgres:// or postgresql:// URL.
std::unique_ptr<Storage> openStorage(const std::string& database);

int64_t systemClockMs();

class KingswardServer {
public:
    // The clock is injectable so tests can move time (lock-outs, diamond allowances) at will.
    explicit KingswardServer(ServerConfig config, GameService::Clock clock = systemClockMs);
    ~KingswardServer();
    KingswardServer(const KingswardServer&) = delete;
    KingswardServer& operator=(const KingswardServer&) = delete;

    // Binds both listeners and starts the request and relay threads.
    void start();
    void stop();

    uint16_t port() const { return port_; }
    uint16_t relayPort() const { return relayPort_; }
    // The relay's counters, read on the relay thread.
    RelayStats relayStats();
    // CPU time the two event-loop threads have used, in seconds (for benchmarks).
    double requestThreadCpuSeconds();
    double relayThreadCpuSeconds();
    // Seats a match on the relay without matchmaking, as the benchmark's load generator does.
    void openRelayMatch(RelayMatchSetup setup);

private:
    void scheduleSweep();

    ServerConfig config_;
    GameService::Clock clock_;
    boost::asio::io_context requestIo_;
    boost::asio::io_context relayIo_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<PasswordHasher> hasher_;
    std::unique_ptr<RelayHub> hub_;
    std::unique_ptr<GameService> service_;
    std::unique_ptr<boost::asio::steady_timer> sweepTimer_;
    std::thread requestThread_;
    std::thread relayThread_;
    uint16_t port_ = 0;
    uint16_t relayPort_ = 0;
    bool running_ = false;
};

}  // namespace kw::server
