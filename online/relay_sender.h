// The one way match code sends a packet to the other player: op code, delivery, peers, record.
#pragma once

#include <cstdint>
#include <vector>

#include "common/relay_record.h"

namespace kw {

// How the relay should deliver a packet. The game sends everything reliably; the other values
// exist so that the session behind this interface can be told apart from the game's choice.
enum class RelayDelivery : uint8_t { Reliable = 0, Unreliable = 1, UnreliableSequenced = 2 };

// Implemented by the real-time session (and by test doubles). Match code never sees the
// transport, so a headless test can record what a match would have sent.
class RelaySender {
public:
    virtual ~RelaySender() = default;
    virtual void sendData(int opCode, RelayDelivery delivery, const RelayRecord& data,
                          const std::vector<int>& targetPeers) = 0;
};

// Op codes of the packets between the two players.
inline constexpr int kOpChat = 1;
inline constexpr int kOpLaneState = 2;
inline constexpr int kOpMercenaries = 3;
inline constexpr int kOpReady = 4;

}  // namespace kw
