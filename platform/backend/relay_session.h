// A real-time match session through the relay: configure, connect, send packets to peers, and
// receive the session's events from poll() on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/relay_record.h"

namespace kw {

// The connection record of a match-found message.
struct RelayConnectionRecord {
    std::string host;
    int port = 0;
    std::string accessToken;
};

// Every packet of the game is sent reliably; the other intents are accepted and treated the same.
enum class DeliveryIntent : uint8_t { Reliable = 0, Unreliable = 1, UnreliableSequenced = 2 };

struct RelayPacket {
    int opCode = 0;
    int sender = 0;  // peer id, written by the relay
    RelayRecord data;
};

struct RelayCallbacks {
    std::function<void(int peerId)> playerConnected;
    std::function<void(int peerId)> playerDisconnected;
    // true once both players are in; false when this side's own connection is lost.
    std::function<void(bool ready)> ready;
    std::function<void(const RelayPacket& packet)> packet;
};

class RelaySession {
public:
    virtual ~RelaySession() = default;
    virtual void configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) = 0;
    virtual void connect() = 0;
    virtual void send(int opCode, DeliveryIntent intent, const RelayRecord& data,
                      const std::vector<int>& targetPeers) = 0;
    virtual void disconnect() = 0;
    // Runs the session's queued events.
    virtual void poll() = 0;
    // This player's peer id once the relay has seated it, else 0.
    virtual int peerId() const = 0;
};

}  // namespace kw
