// The relay's bookkeeping: which tokens open which match seat, who is connected, and who lost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/rate_limiter.h"

namespace kw::server {

// One relay connection as the transport sees it.
class RelayPeerLink {
public:
    virtual ~RelayPeerLink() = default;
    // One binary message made of `head` followed by `body`. The transport copies the bytes
    // before returning, so both may point at buffers the caller reuses.
    virtual void sendFrame(std::span<const uint8_t> head, std::span<const uint8_t> body) = 0;
    // Closes after the frames already sent.
    virtual void close() = 0;
};

struct RelaySeatSetup {
    std::string userId;
    std::string accessToken;
};

struct RelayMatchSetup {
    std::string matchId;
    std::array<RelaySeatSetup, 2> seats;  // seat 0 is peer id 1, seat 1 peer id 2
};

// The relay's record of a played match: the player who reported "Dead" or left first lost.
struct RelayOutcome {
    std::string matchId;
    std::string winnerId;
    std::string loserId;
};

struct RelayStats {
    uint64_t packetsIn = 0;
    uint64_t packetsOut = 0;
    uint64_t rejected = 0;
};

// Single-threaded: every call comes from the relay's own event loop.
class RelayHub {
public:
    using OutcomeHandler = std::function<void(RelayOutcome)>;

    RelayHub(double packetRate, double packetBurst, OutcomeHandler onOutcome);

    void openMatch(RelayMatchSetup setup, int64_t nowMs);
    // The player said they left: their token no longer lets anyone in.
    void revoke(const std::string& matchId, const std::string& userId);
    // Drops matches that did not fill up within `joinTimeoutMs`.
    void sweep(int64_t nowMs, int64_t joinTimeoutMs);

    struct Peer;
    // The handle stays valid until detach.
    Peer* attach(RelayPeerLink* link);
    void onFrame(Peer* peer, std::span<const uint8_t> frame);
    void detach(Peer* peer);
    // Whether the peer has taken a seat; one that has not by its deadline is told so here and
    // then closed by the transport.
    static bool joined(const Peer* peer);
    void refuseUnjoined(Peer* peer);

    const RelayStats& stats() const { return stats_; }
    std::size_t matchCount() const { return matches_.size(); }

private:
    struct Seat {
        RelaySeatSetup setup;
        Peer* peer = nullptr;  // while somebody holds the seat
        bool used = false;     // a token opens its seat once
    };
    struct Match {
        std::string id;
        std::array<Seat, 2> seats;
        int64_t openedMs = 0;
        bool ready = false;
        bool finished = false;
    };

public:
    struct Peer {
        RelayPeerLink* link;
        RateLimiter limiter;
        Match* match = nullptr;
        int seat = -1;
    };

private:
    void join(Peer& peer, std::span<const uint8_t> token);
    void forward(Peer& peer, std::span<const uint8_t> frame);
    void finish(Match& match, int loserSeat);
    void error(Peer& peer, uint8_t code, std::string_view reason, bool close);
    static void small(Peer& peer, uint8_t type, uint8_t value);
    void eraseIfDone(Match& match);

    double rate_;
    double burst_;
    OutcomeHandler onOutcome_;
    std::unordered_map<Peer*, std::unique_ptr<Peer>> peers_;
    std::unordered_map<std::string, std::unique_ptr<Match>> matches_;
    std::unordered_map<std::string, std::pair<Match*, int>> tokens_;
    RelayStats stats_;
};

}  // namespace kw::server
