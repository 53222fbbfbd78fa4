// The shared WebSocket players of the relay load benchmarks.
#include "bench/server/ws_load_client.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <fmt/format.h>
#include <algorithm>
#include <boost/beast/websocket.hpp>
#include <charconv>

#include "common/relay_record.h"
#include "server/relay/relay_protocol.h"

namespace kw::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {
// The record key of the send time, after the lane state's thirteen strings (keys 1 to 13).
constexpr uint8_t kStampKey = kLaneState.size() + 1;
}  // namespace

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Raising the soft limit up to the hard one needs no privilege, so an ordinary user can do it.
void raiseFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Polls the counters, which are atomic because the players raise them on their own threads. The
// result rests on the ready count alone, not on what ended the loop, so players that got ready
// just as the time ran out still count.
bool waitForPlayers(const LoadState& state, int players, Clock::duration timeout) {
    auto deadline = Clock::now() + timeout;
    while (state.ready < players && state.failed == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return state.ready >= players;
}

std::string notReadyError(const LoadState& state, int players) {
    return fmt::format("only {} of {} players ready ({} failed)", state.ready.load(), players,
                       state.failed.load());
}

LoadPlayer::LoadPlayer(asio::io_context& io, LoadState& state, std::vector<int64_t>& latencies,
                       int match, int seat)
    : ws_(io), timer_(io), state_(state), latencies_(latencies), match_(match), seat_(seat) {}

// The steps form a chain: open, bind, connect, handshake, then onOpen and the read loop. A failing
// step leaves the chain at once, so a player adds at most one to the failed count here.
void LoadPlayer::start(const tcp::endpoint& server, std::string path, Clock::duration offset) {
    offset_ = offset;
    path_ = std::move(path);
    // Tens of thousands of sockets to one port, run after run, would run out of local ports (the
    // last run's are still in TIME_WAIT): spread them over loopback addresses.
    auto& socket = ws_.next_layer();
    beast::error_code ec;
    // Opened by hand because a socket must be open before it can be bound to a source address.
    socket.open(tcp::v4(), ec);
    if (ec)
        return fail();
    socket.set_option(tcp::socket::reuse_address(true), ec);
    auto source = asio::ip::make_address_v4(
        static_cast<asio::ip::address_v4::uint_type>((127u << 24) | (2 + match_ % 200)));
    socket.bind(tcp::endpoint(source, 0), ec);
    if (ec)
        return fail();
    socket.async_connect(server, [self = shared_from_this()](beast::error_code cec) {
        if (cec)
            return self->fail();
        // Without this, Nagle's algorithm could hold back small frames and the delay would show up
        // in the measured latency.
        self->ws_.next_layer().set_option(tcp::no_delay(true));
        self->ws_.async_handshake("127.0.0.1", self->path_, [self](beast::error_code hec) {
            if (hec)
                return self->fail();
            // Must come before onOpen, which may write its first frame straight away.
            self->ws_.binary(true);
            self->onOpen();
            self->read();
        });
    });
}

void LoadPlayer::write(std::vector<uint8_t> frame) {
    if (writing_) {
        ++state_.skipped;
        return;
    }
    out_ = std::move(frame);
    startWrite();
}

// There is one waiting slot: a second frame handed in while the same write is still going replaces
// the first.
void LoadPlayer::writeWhenFree(std::vector<uint8_t> frame) {
    if (!writing_) {
        out_ = std::move(frame);
        startWrite();
        return;
    }
    waiting_ = std::move(frame);
    hasWaiting_ = true;
}

// Call only with writing_ false and the frame already in out_, since the buffer passed to
// async_write points into that vector. The handler starts a waiting frame itself, so it goes out
// before any later timer send.
void LoadPlayer::startWrite() {
    writing_ = true;
    ws_.async_write(asio::buffer(out_),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        self->writing_ = false;
                        if (!ec && self->hasWaiting_) {
                            self->hasWaiting_ = false;
                            self->out_ = std::move(self->waiting_);
                            self->startWrite();
                        }
                    });
}

// One read is pending at a time, and each handler starts the next. An error ends the loop without
// counting the player as failed.
void LoadPlayer::read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec)
            return;
        auto data = self->in_.cdata();
        // Subclasses look at frame[0] unchecked, so empty messages are filtered out here.
        if (data.size() != 0)
            self->onFrame({static_cast<const uint8_t*>(data.data()), data.size()});
        // Drops the handled message, or the next one would be appended to it. The span given to
        // onFrame is therefore valid only during that call.
        self->in_.consume(self->in_.size());
        self->read();
    });
}

void LoadPlayer::onReady() {
    ++state_.ready;
    // With an offset of 100 ms the sends fall due 100, 350 and 600 ms after the ready.
    timer_.expires_after(offset_);
    tick();
}

void LoadPlayer::onLaneState(std::string_view stamp) {
    if (!state_.measuring)
        return;
    int64_t sent = 0;
    auto [end, ec] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), sent);
    // The whole stamp has to be a number: an empty one or "123x" adds no latency.
    if (ec == std::errc() && end == stamp.data() + stamp.size())
        latencies_.push_back(nowNs() - sent);
}

void LoadPlayer::tick() {
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec || self->state_.stopping)
            return;
        self->sendLaneState();
        // Counted from the previous expiry, not from now, so a late handler does not shift all
        // later sends.
        self->timer_.expires_at(self->timer_.expiry() + kSendInterval);
        self->tick();
    });
}

void LoadPlayer::sendLaneState() {
    // Taken before the frame is built, so the latency includes building it.
    std::string stamp = std::to_string(nowNs());
    if (state_.measuring)
        ++state_.sent;
    if (writing_) {
        ++state_.skipped;
        return;
    }
    out_.clear();
    laneStateFrame(stamp, out_);
    startWrite();
}

void RelayPlayer::onOpen() {
    std::string token = fmt::format("bench-{}-{}", match(), seat());
    std::vector<uint8_t> join{kw::relay::kJoin};
    join.insert(join.end(), token.begin(), token.end());
    write(std::move(join));
}

void RelayPlayer::onFrame(std::span<const uint8_t> frame) {
    if (frame[0] == kw::relay::kReady) {
        // Starts the send timer, which until now has not been armed.
        onReady();
    } else if (frame[0] == kw::relay::kPacket && measuring() && frame.size() >= 6) {
        // The record follows the op and the sender's seat; its key 14 is the send time.
        auto sent = RelayRecord::findString(frame.subspan(6), kStampKey);
        if (sent)
            onLaneState(*sent);
    }
}

void RelayPlayer::laneStateFrame(std::string_view stamp, std::vector<uint8_t>& out) {
    RelayRecord record;
    for (std::size_t i = 0; i < kLaneState.size(); ++i)
        record.setString(static_cast<uint8_t>(i + 1), std::string(kLaneState[i]));
    record.setString(kStampKey, std::string(stamp));
    // Send, op 2, to one seat: the other player's (seats are 1 and 2).
    out.assign(7, 0);
    // Byte 0 is the op, the integer 2 starts at byte 1, and byte 5 keeps its zero. The seat
    // appended last counts from zero: seat 1 sends to 1, seat 2 to 0.
    out[0] = kw::relay::kSend;
    kw::relay::putI32(out.data() + 1, 2);
    out[6] = 1;
    out.push_back(static_cast<uint8_t>(2 - seat()));
    record.encode(out);
}

ClientThreads::ClientThreads(int threads, int firstCpu) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (firstCpu >= 0 && sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        CPU_ZERO(&allowed);
    // Everything the threads use is built before the first one starts, so these vectors no longer
    // grow while players hold references into them. The guards keep run() from returning before
    // any player has been posted.
    for (int t = 0; t < threads; ++t) {
        latencies_.emplace_back();
        ios_.push_back(std::make_unique<asio::io_context>());
        guards_.push_back(asio::make_work_guard(*ios_.back()));
    }
    for (int t = 0; t < threads; ++t) {
        int cpu = firstCpu < 0 ? -1 : firstCpu + t;
        // The range is checked before CPU_ISSET looks into the mask. If the affinity could not be
        // read, the mask is empty and no thread is pinned.
        bool pin = cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &allowed);
        threads_.emplace_back([io = ios_[static_cast<std::size_t>(t)].get(), cpu, pin] {
            if (pin) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            }
            io->run();
        });
    }
}

void ClientThreads::start(int t, std::shared_ptr<LoadPlayer> player, const tcp::endpoint& server,
                          std::string path, Clock::duration offset) {
    // Posted so that the player's socket and timer are used on the thread that runs their
    // handlers.
    asio::post(io(t), [player = std::move(player), server, path = std::move(path), offset] {
        player->start(server, path, offset);
    });
}

// Resetting the guards is not enough, as pending reads and timers also keep run() going; stop()
// makes it return regardless. The joinable check lets the destructor call this again after an
// explicit stop.
void ClientThreads::stop() {
    for (auto& guard : guards_)
        guard.reset();
    for (auto& io : ios_)
        io->stop();
    for (auto& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
}

// Takes no lock: the joins in stop make the threads' writes visible here.
std::vector<int64_t> ClientThreads::sortedLatencies() const {
    std::vector<int64_t> all;
    for (const auto& some : latencies_)
        all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    return all;
}

double quantile(const std::vector<int64_t>& sorted, double q) {
    if (sorted.empty())
        return 0.0;
    // The index is cut down to a whole number: for ten values and q = 0.99 it is 8.91, so element
    // 8, the second largest, is returned.
    return static_cast<double>(
        sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]);
}

}  // namespace kw::bench
