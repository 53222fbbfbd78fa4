// The WebSocket players that the relay load benchmarks (relay_bench.cpp, relay_load.cpp) drive a
// server with: the connection, the write path, the read loop, the send timer and the latency
// measuring, so that both programs load a server the same way. A subclass gives the framing.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace kw::bench {

using Clock = std::chrono::steady_clock;

// Every player sends a lane state this often, its first one at an offset within the interval.
inline constexpr auto kSendInterval = std::chrono::milliseconds(250);

// The thirteen strings of the game's lane state; each message carries its send time after them.
inline constexpr std::array<std::string_view, 13> kLaneState = {
    "Orc",      "12", "1450", "4/20", "35", "1450/2000", "50 + 10",
    "2/Second", "3",  "240",  "77",   "5",  "Alive"};

// The steady clock in nanoseconds: both players of a pair live in one process, so a send time
// read by one and a receive time read by the other give the one-way latency.
int64_t nowNs();

// Each player is a socket: lets the process open as many as the hard limit allows.
void raiseFileLimit();

// What every player of a run shares: the phase of the run and its counts.
struct LoadState {
    std::atomic<bool> measuring{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
    std::atomic<int64_t> sent{0};     // sends due while measuring, the skipped ones too
    std::atomic<int64_t> skipped{0};  // sends due while the previous write had not finished
};

// Waits until `players` players are ready, one has failed or `timeout` has passed; true when all
// are ready.
bool waitForPlayers(const LoadState& state, int players, Clock::duration timeout);
// The error of a run whose players did not all get ready.
std::string notReadyError(const LoadState& state, int players);

// One player: connects, upgrades to a WebSocket, reads every frame it is sent and, once it is
// told the match is ready, sends a lane state every kSendInterval. One write at a time: a send
// that falls due while the last write is still going is skipped and counted.
class LoadPlayer : public std::enable_shared_from_this<LoadPlayer> {
public:
    using tcp = boost::asio::ip::tcp;

    // `latencies` collects the one-way latencies, in nanoseconds, of the lane states this player
    // receives while the run is measuring; it belongs to the player's thread.
    LoadPlayer(boost::asio::io_context& io, LoadState& state, std::vector<int64_t>& latencies,
               int match, int seat);
    virtual ~LoadPlayer() = default;
    LoadPlayer(const LoadPlayer&) = delete;
    LoadPlayer& operator=(const LoadPlayer&) = delete;

    // Connects to `server` and opens the WebSocket at `path`; the first send comes `offset` after
    // the ready. Runs on the thread of the player's io_context.
    void start(const tcp::endpoint& server, std::string path, Clock::duration offset);

protected:
    int match() const { return match_; }
    int seat() const { return seat_; }
    bool measuring() const { return state_.measuring; }

    // The WebSocket is open (binary frames).
    virtual void onOpen() = 0;
    // A whole frame the server sent, never empty.
    virtual void onFrame(std::span<const uint8_t> frame) = 0;
    // Writes into `out` (empty) the message carrying the lane state and the send time `stamp`.
    virtual void laneStateFrame(std::string_view stamp, std::vector<uint8_t>& out) = 0;

    // Writes `frame`, or drops it and counts a skipped write when a write is still going.
    void write(std::vector<uint8_t> frame);
    // Writes `frame` once the write still going, if any, has finished.
    void writeWhenFree(std::vector<uint8_t> frame);
    // The match has started: counts this player ready and starts its send timer.
    void onReady();
    // A lane state arrived with send time `stamp`: its latency counts while the run measures.
    void onLaneState(std::string_view stamp);

private:
    void fail() { ++state_.failed; }
    void read();
    void tick();
    void sendLaneState();
    void startWrite();

    boost::beast::websocket::stream<tcp::socket> ws_;
    boost::asio::steady_timer timer_;
    LoadState& state_;
    std::vector<int64_t>& latencies_;
    int match_;
    int seat_;
    Clock::duration offset_{};
    std::string path_;
    boost::beast::flat_buffer in_;
    std::vector<uint8_t> out_;  // the frame being written; untouched until its write finishes
    std::vector<uint8_t> waiting_;
    bool hasWaiting_ = false;
    bool writing_ = false;
};

// A player of our relay: joins with the token "bench-<match>-<seat>" (the tokens the benchmark
// servers open their matches with) and sends its lane states to the other seat.
class RelayPlayer final : public LoadPlayer {
public:
    using LoadPlayer::LoadPlayer;

private:
    void onOpen() override;
    void onFrame(std::span<const uint8_t> frame) override;
    void laneStateFrame(std::string_view stamp, std::vector<uint8_t>& out) override;
};

// The client's threads, each running an io_context of its own, with the latencies its players
// collect. Players are spread over them by the caller.
class ClientThreads {
public:
    // With `firstCpu` of 0 or more, thread t is pinned to core firstCpu + t where the process may
    // run on that core, so that a process started on fewer cores stays on them.
    explicit ClientThreads(int threads, int firstCpu = -1);
    ~ClientThreads() { stop(); }
    ClientThreads(const ClientThreads&) = delete;
    ClientThreads& operator=(const ClientThreads&) = delete;

    int size() const { return static_cast<int>(ios_.size()); }
    boost::asio::io_context& io(int t) { return *ios_[static_cast<std::size_t>(t)]; }
    std::vector<int64_t>& latencies(int t) { return latencies_[static_cast<std::size_t>(t)]; }

    // Starts `player` on its thread `t` (the thread its io_context is io(t)).
    void start(int t, std::shared_ptr<LoadPlayer> player, const LoadPlayer::tcp::endpoint& server,
               std::string path, Clock::duration offset);

    // Stops every thread and waits for them; their players stop where they are.
    void stop();
    // Every latency collected, sorted; call after stop.
    std::vector<int64_t> sortedLatencies() const;

private:
    using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    std::vector<std::vector<int64_t>> latencies_;
    std::vector<std::unique_ptr<boost::asio::io_context>> ios_;  // after the latencies they fill
    std::vector<Guard> guards_;
    std::vector<std::thread> threads_;
};

// The value at quantile `q` (0 to 1) of `sorted` (the lower of two neighbours), 0 when empty.
double quantile(const std::vector<int64_t>& sorted, double q);

}  // namespace kw::bench
