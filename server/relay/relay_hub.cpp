// Seats, forwarding with the sender stamped, and the outcome of each relayed match.
#include "server/relay/relay_hub.h"

#include <algorithm>

#include "common/relay_record.h"
#include "server/relay/relay_protocol.h"

namespace kw::server {

using namespace kw::relay;

namespace {
// Op code whose records forward() searches for a loss report. Records under other op codes are
// checked for decoding and passed on, but their content does not affect the match.
constexpr int32_t kLaneStateOp = 2;
constexpr uint8_t kLifeKey = 13;
}  // namespace

RelayHub::RelayHub(double packetRate, double packetBurst, OutcomeHandler onOutcome)
    : rate_(packetRate), burst_(packetBurst), onOutcome_(std::move(onOutcome)) {}

// Both tokens are indexed to a raw pointer into the match. The match lives on the heap, so the
// pointer stays good when ownership moves into matches_. Code that erases a match must erase its
// two tokens as well, or they would point at freed memory.
void RelayHub::openMatch(RelayMatchSetup setup, int64_t nowMs) {
    auto match = std::make_unique<Match>();
    match->id = setup.matchId;
    match->openedMs = nowMs;
    for (int s = 0; s < 2; ++s)
        match->seats[s].setup = std::move(setup.seats[s]);
    for (int s = 0; s < 2; ++s)
        tokens_[match->seats[s].setup.accessToken] = {match.get(), s};
    matches_[match->id] = std::move(match);
}

// Marks the seat as used without touching its peer, so a player who is already seated stays
// connected. If the seat had not been taken yet, the match can no longer become ready and sweep()
// drops it. Unknown match ids are ignored.
void RelayHub::revoke(const std::string& matchId, const std::string& userId) {
    auto it = matches_.find(matchId);
    if (it == matches_.end())
        return;
    for (auto& seat : it->second->seats) {
        if (seat.setup.userId == userId)
            seat.used = true;
    }
}

void RelayHub::sweep(int64_t nowMs, int64_t joinTimeoutMs) {
    for (auto it = matches_.begin(); it != matches_.end();) {
        Match& m = *it->second;
        bool someoneIn = m.seats[0].peer || m.seats[1].peer;
        // The comparison is strict: with a timeout of 60000 ms, a match that is exactly 60000 ms
        // old stays and one of 60001 ms goes.
        if (!m.ready && nowMs - m.openedMs > joinTimeoutMs) {
            for (auto& seat : m.seats) {
                tokens_.erase(seat.setup.accessToken);
                if (seat.peer) {
                    // The peer outlives the match here. Clearing its pointer lets the later
                    // detach() stop after dropping the peer instead of writing to a freed seat.
                    seat.peer->match = nullptr;
                    error(*seat.peer, kBadToken, "match expired", true);
                }
            }
            it = matches_.erase(it);
        } else if (m.ready && !someoneIn) {
            for (auto& seat : m.seats)
                tokens_.erase(seat.setup.accessToken);
            it = matches_.erase(it);
        } else {
            ++it;
        }
    }
}

// The map is keyed by the peer's own address, so detach() can look a handle up without
// dereferencing it. The raw pointer is taken first because the unique_ptr is moved away.
RelayHub::Peer* RelayHub::attach(RelayPeerLink* link) {
    auto peer = std::make_unique<Peer>(Peer{link, RateLimiter(rate_, burst_)});
    Peer* handle = peer.get();
    peers_.emplace(handle, std::move(peer));
    return handle;
}

void RelayHub::small(Peer& peer, uint8_t type, uint8_t value) {
    const uint8_t frame[2] = {type, value};
    peer.link->sendFrame(frame, {});
}

// Counts the refusal and sends the reason before closing, since close() still lets earlier frames
// out. With close false the peer stays connected and may send again.
void RelayHub::error(Peer& peer, uint8_t code, std::string_view reason, bool close) {
    ++stats_.rejected;
    const uint8_t head[2] = {kError, code};
    peer.link->sendFrame(head, {reinterpret_cast<const uint8_t*>(reason.data()), reason.size()});
    if (close)
        peer.link->close();
}

void RelayHub::onFrame(Peer* handle, std::span<const uint8_t> frame) {
    Peer& peer = *handle;
    if (frame.empty())
        return error(peer, kBadFrame, "empty frame", false);
    switch (frame[0]) {
        case kJoin:
            return join(peer, frame.subspan(1));
        case kSend:
            if (!peer.match)
                return error(peer, kNotJoined, "join first", true);
            // Dropped without an answer: replying to a flood would double it.
            if (!peer.limiter.allow()) {
                ++stats_.rejected;
                return;
            }
            // The whole frame is passed on, type byte included, so the offsets in forward() count
            // from that byte.
            return forward(peer, frame);
        default:
            return error(peer, kBadFrame, "unknown frame type", false);
    }
}

void RelayHub::join(Peer& peer, std::span<const uint8_t> tokenBytes) {
    if (peer.match)
        return error(peer, kAlreadyJoined, "already joined", false);
    std::string token(reinterpret_cast<const char*>(tokenBytes.data()), tokenBytes.size());
    auto t = tokens_.find(token);
    if (t == tokens_.end())
        return error(peer, kBadToken, "unknown access token", true);
    auto [match, seatIndex] = t->second;
    Seat& seat = match->seats[seatIndex];
    if (seat.used)
        return error(peer, kBadToken, "access token already used", true);
    seat.used = true;
    seat.peer = &peer;
    peer.match = match;
    peer.seat = seatIndex;
    // A peer id is the seat index plus one, and the other player's id is two minus the index. Seat
    // 0 is told it is peer 1 and hears of peer 2; seat 1 is peer 2 and hears of peer 1.
    auto ownId = static_cast<uint8_t>(seatIndex + 1);
    small(peer, kJoined, ownId);
    Seat& other = match->seats[1 - seatIndex];
    if (other.peer) {
        Peer& otherPeer = *other.peer;
        small(peer, kPeerConnected, static_cast<uint8_t>(2 - seatIndex));
        small(otherPeer, kPeerConnected, ownId);
        // Set once, when both seats are first held together, and kept after a player leaves. From
        // then on a departure counts as a loss.
        if (!match->ready) {
            match->ready = true;
            small(otherPeer, kReady, 1);
            small(peer, kReady, 1);
        }
    }
}

void RelayHub::forward(Peer& peer, std::span<const uint8_t> frame) {
    ++stats_.packetsIn;
    // type, op code (4), delivery, target count
    if (frame.size() < 7)
        return error(peer, kBadFrame, "short send frame", false);
    int32_t op = getI32(frame.data() + 1);
    std::size_t targetCount = frame[6];
    // The count is checked against the frame length before slicing, because subspan does not check
    // its bounds. With one target, the target is byte 7 and the record starts at byte 8.
    if (targetCount > kMaxPeers || frame.size() < 7 + targetCount) {
        return error(peer, kBadFrame, "bad target list", false);
    }
    auto targets = frame.subspan(7, targetCount);
    auto recordBytes = frame.subspan(7 + targetCount);
    if (!RelayRecord::valid(recordBytes)) {
        return error(peer, kBadFrame, "record does not decode", false);
    }
    // The full list is checked before anything is sent, so a refused frame reaches nobody, and t -
    // 1 below is always a valid seat index.
    for (uint8_t t : targets) {
        if (t < 1 || t > kMaxPeers)
            return error(peer, kBadFrame, "unknown target peer", false);
    }

    Match& match = *peer.match;
    auto sender = static_cast<uint8_t>(peer.seat + 1);
    // The relay writes the sender itself, so a player cannot speak for the other one. The
    // record goes out as it came, straight from the transport's read buffer.
    uint8_t head[6];
    head[0] = kPacket;
    putI32(head + 1, op);
    head[5] = sender;
    // Makes repeated targets count once: peer 1 naming 2 and 2 sends one packet.
    bool sentToOther = false;
    for (uint8_t t : targets) {
        // A packet addressed to its own sender is not echoed back: the game shows its own
        // chat lines itself.
        if (t == sender || sentToOther)
            continue;
        const Seat& seat = match.seats[t - 1];
        if (!seat.peer)
            continue;
        seat.peer->link->sendFrame(head, recordBytes);
        ++stats_.packetsOut;
        sentToOther = true;
    }

    // Runs after forwarding, so the opponent's copy is sent before the outcome is reported. It
    // does not depend on the target list: a "Dead" record addressed to nobody still ends the
    // match.
    if (op == kLaneStateOp && match.ready && !match.finished) {
        auto life = RelayRecord::findString(recordBytes, kLifeKey);
        if (life && *life == "Dead")
            finish(match, peer.seat);
    }
}

void RelayHub::finish(Match& match, int loserSeat) {
    // Set before the handler runs, so a later "Dead" or a departure does not report a second
    // outcome.
    match.finished = true;
    if (onOutcome_) {
        onOutcome_({match.id, match.seats[1 - loserSeat].setup.userId,
                    match.seats[loserSeat].setup.userId});
    }
}

void RelayHub::detach(Peer* handle) {
    auto it = peers_.find(handle);
    if (it == peers_.end())
        return;
    // Copied out first, because erasing the map entry destroys the peer behind the handle.
    Match* match = handle->match;
    int seatIndex = handle->seat;
    peers_.erase(it);
    if (!match)
        return;
    match->seats[seatIndex].peer = nullptr;
    Seat& other = match->seats[1 - seatIndex];
    if (other.peer) {
        small(*other.peer, kPeerDisconnected, static_cast<uint8_t>(seatIndex + 1));
    }
    // Leaving a match that is under way forfeits it.
    if (match->ready && !match->finished)
        finish(*match, seatIndex);
    // Must come last: it may free the match, whose ids finish() still reads.
    eraseIfDone(*match);
}

// The seat moves from -1 to 0 or 1 on joining and is not reset, so a peer whose match was swept
// still counts as joined.
bool RelayHub::joined(const Peer* peer) {
    return peer && peer->seat >= 0;
}

void RelayHub::refuseUnjoined(Peer* peer) {
    if (peer)
        error(*peer, kNotJoined, "no join in time", false);
}

// A match that is not ready yet is left to sweep(), even with both seats empty, so an early
// departure does not take it away from the other player. After a successful erase the reference
// passed in is dead.
void RelayHub::eraseIfDone(Match& match) {
    if (!match.ready || match.seats[0].peer || match.seats[1].peer)
        return;
    for (auto& seat : match.seats)
        tokens_.erase(seat.setup.accessToken);
    std::string id = match.id;  // the key must outlive the element it erases
    matches_.erase(id);
}

}  // namespace kw::server
