// Frame layouts of the relay's binary WebSocket messages (see docs/protocol.md).
#pragma once

#include <cstdint>

namespace kw::relay {

// First byte of every frame.
enum FrameType : uint8_t {
    // client -> relay
    kJoin = 0x01,  // access token as the rest of the frame
    kSend = 0x02,  // i32 op code, u8 delivery, u8 target count, u8 targets..., record
    // relay -> client
    kJoined = 0x81,            // u8 own peer id
    kPeerConnected = 0x82,     // u8 peer id
    kPeerDisconnected = 0x83,  // u8 peer id
    kReady = 0x84,             // u8 1
    kPacket = 0x85,            // i32 op code, u8 sender peer id, record
    kError = 0x86,             // u8 error code, then a short English reason
};

enum ErrorCode : uint8_t {
    kBadFrame = 1,
    kBadToken = 2,
    kNotJoined = 3,
    kRateLimited = 4,  // reserved: over-rate packets are dropped without a frame
    kAlreadyJoined = 5,
};

constexpr uint8_t kMaxPeers = 2;

inline void putI32(uint8_t* out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        out[b] = static_cast<uint8_t>(u >> (8 * b));
}

inline int32_t getI32(const uint8_t* in) {
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b)
        u |= static_cast<uint32_t>(in[b]) << (8 * b);
    return static_cast<int32_t>(u);
}

}  // namespace kw::relay
