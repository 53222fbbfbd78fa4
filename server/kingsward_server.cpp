// Wiring of the back-end's parts and its two event-loop threads.
#include "server/kingsward_server.h"

#include <pthread.h>
#include <time.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <future>

#include "server/db/pg_database.h"
#include "server/db/sql_storage.h"
#include "server/db/sqlite_database.h"
#include "server/net/ws_transport.h"

namespace kw::server {

namespace asio = boost::asio;

namespace {

// Runs the back-end on two threads, each driving its own io_context: one for requests and storage,
// one for the relay hub. The two sides never call each other directly; outcomes, new matches and
// revocations cross over as handlers posted to the other loop. start() binds the ports before the
// threads exist, and stop() lets the service save its state before it halts and joins both loops.
void pin(std::thread& thread, int cpu) {
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(thread.native_handle(), sizeof set, &set);
}

double cpuSeconds(std::thread& thread) {
    clockid_t id;
    // A thread that was never started or is already joined has no usable handle, so its time reads
    // as 0.
    if (!thread.joinable() || pthread_getcpuclockid(thread.native_handle(), &id) != 0)
        return 0;
    timespec ts{};
    clock_gettime(id, &ts);
    // 2 seconds and 500,000,000 nanoseconds give 2.5.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

std::unique_ptr<Storage> openStorage(const std::string& database) {
    if (database.rfind("postgres://", 0) == 0 || database.rfind("postgresql://", 0) == 0) {
        return std::make_unique<SqlStorage>(std::make_unique<PgDatabase>(database));
    }
    return std::make_unique<SqlStorage>(std::make_unique<SqliteDatabase>(database));
}

int64_t systemClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

KingswardServer::KingswardServer(ServerConfig config, GameService::Clock clock)
    : config_(std::move(config)), clock_(std::move(clock)) {
    storage_ = openStorage(config_.database);
    hasher_ = std::make_unique<PasswordHasher>(config_.hashThreads, config_.hashCost);
    hub_ = std::make_unique<RelayHub>(
        config_.relayRate, config_.relayBurst, [this](RelayOutcome outcome) {
            // service_ is still empty when this callback is made; it is read when an outcome
            // arrives, by which time the constructor has filled it. The outcome is copied because
            // the handler runs later, on the other thread.
            asio::post(requestIo_, [this, outcome] { service_->matchOutcome(outcome); });
        });
    // These run on the request thread, so they only post; hub_ is left to the relay thread. The
    // clock is therefore called from both threads, and an injected one must cope with that.
    RelayBridge bridge{
        [this](RelayMatchSetup setup) {
            asio::post(relayIo_, [this, setup = std::move(setup)]() mutable {
                hub_->openMatch(std::move(setup), clock_());
            });
        },
        [this](std::string matchId, std::string userId) {
            asio::post(relayIo_, [this, matchId, userId] { hub_->revoke(matchId, userId); });
        },
    };
    service_ = std::make_unique<GameService>(requestIo_, config_, *storage_, *hasher_,
                                             std::move(bridge), clock_);
}

KingswardServer::~KingswardServer() {
    stop();
    // Pending handlers and coroutine frames go before the objects they point at.
    sweepTimer_.reset();
    requestIo_.restart();
    relayIo_.restart();
    // Destroyed while the storage, hasher and io_context it refers to still exist.
    service_.reset();
}

void KingswardServer::start() {
    // Binding before the threads start means port() and relayPort() hold the real values on
    // return, even when a free port was requested.
    port_ = listenForRequests(requestIo_, config_, *service_);
    relayPort_ = listenForRelay(relayIo_, config_, *hub_);
    // Set while no request can be running yet, so it needs no lock.
    service_->setRelayEndpoint(config_.publicHost, relayPort_);
    sweepTimer_ = std::make_unique<asio::steady_timer>(relayIo_);
    scheduleSweep();
    running_ = true;
    requestThread_ = std::thread([this] {
        // Without the guard, run() would return whenever the loop had no work left.
        auto guard = asio::make_work_guard(requestIo_);
        requestIo_.run();
    });
    relayThread_ = std::thread([this] {
        auto guard = asio::make_work_guard(relayIo_);
        relayIo_.run();
    });
    pin(requestThread_, config_.requestCpu);
    pin(relayThread_, config_.relayCpu);
}

double KingswardServer::requestThreadCpuSeconds() {
    return cpuSeconds(requestThread_);
}
double KingswardServer::relayThreadCpuSeconds() {
    return cpuSeconds(relayThread_);
}

void KingswardServer::openRelayMatch(RelayMatchSetup setup) {
    asio::post(relayIo_, [this, setup = std::move(setup)]() mutable {
        hub_->openMatch(std::move(setup), clock_());
    });
}

void KingswardServer::scheduleSweep() {
    sweepTimer_->expires_after(std::chrono::seconds(1));
    // The timer fires once and is armed again after the sweep, so sweeps never overlap. A
    // cancelled wait arrives with an error and ends the chain.
    sweepTimer_->async_wait([this](const boost::system::error_code& ec) {
        if (ec)
            return;
        // Widened before multiplying, so the milliseconds don't overflow an int; 60 becomes 60000.
        hub_->sweep(clock_(), int64_t{config_.relayJoinTimeoutSeconds} * 1000);
        scheduleSweep();
    });
}

void KingswardServer::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!running_)
        return;
    running_ = false;
    // The time of the sessions still open is kept before the loop stops.
    std::promise<void> kept;
    // Capturing locals by reference works because this function waits for the handler. For the
    // same reason stop() must not be called on the request thread, which would wait for itself.
    asio::post(requestIo_, [&] {
        service_->shutdown();
        kept.set_value();
    });
    kept.get_future().wait();
    requestIo_.stop();
    relayIo_.stop();
    if (requestThread_.joinable())
        requestThread_.join();
    if (relayThread_.joinable())
        relayThread_.join();
}

RelayStats KingswardServer::relayStats() {
    // With no relay thread running, the hub can be read directly; a posted handler would never run
    // and get() would block forever.
    if (!running_)
        return hub_->stats();
    std::promise<RelayStats> result;
    asio::post(relayIo_, [&] { result.set_value(hub_->stats()); });
    return result.get_future().get();
}

}  // namespace kw::server
