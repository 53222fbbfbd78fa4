// The relay's binary frames (docs/protocol.md, part 2) as plain values: what a client sends
// and what it reads, apart from any socket, so that every client speaks them the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/backend/relay_session.h"

namespace kw::relay {

// Frame types; the server's relay_protocol.h is the other half of this list.
enum : uint8_t {
    kJoin = 0x01,
    kSend = 0x02,
    kJoined = 0x81,
    kPeerConnected = 0x82,
    kPeerDisconnected = 0x83,
    kReady = 0x84,
    kPacket = 0x85,
    kError = 0x86,
};

std::vector<uint8_t> joinFrame(const std::string& accessToken);
std::vector<uint8_t> sendFrame(int opCode, DeliveryIntent intent, const RelayRecord& data,
                               const std::vector<int>& targetPeers);

struct Joined {
    int peerId = 0;
};
struct PeerConnected {
    int peerId = 0;
};
struct PeerDisconnected {
    int peerId = 0;
};
struct Ready {};
struct Error {
    int code = 0;
    std::string reason;
};
using Incoming = std::variant<Joined, PeerConnected, PeerDisconnected, Ready, RelayPacket, Error>;

// Nothing for a frame that is empty, of an unknown type, too short for its type, or a packet
// whose record does not decode.
std::optional<Incoming> read(std::span<const uint8_t> frame);

}  // namespace kw::relay
