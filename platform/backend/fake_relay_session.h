// In-process stand-in for a relay session, for game tests: records what the game sends and
// delivers the events a test injects at the next poll().
#pragma once

#include <functional>
#include <vector>

#include "platform/backend/relay_session.h"

namespace kw {

// The game drives this class through the RelaySession methods and a test through the rest, with no
// network and no thread. connect() and disconnect() only flip a flag, so no ready or peer event
// follows unless the test injects one. Callbacks run inside poll(), on the caller's thread.
class FakeRelaySession : public RelaySession {
public:
    struct Sent {
        int opCode;
        DeliveryIntent intent;
        RelayRecord data;
        std::vector<int> targets;
    };

    void configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) override {
        record_ = record;
        callbacks_ = std::move(callbacks);
    }
    void connect() override { connected_ = true; }
    // Records the call whether or not connect() came first. Entries stay in call order until
    // clearSent().
    void send(int opCode, DeliveryIntent intent, const RelayRecord& data,
              const std::vector<int>& targetPeers) override {
        sent_.push_back({opCode, intent, data, targetPeers});
    }
    void disconnect() override { connected_ = false; }
    void poll() override;
    int peerId() const override { return peerId_; }

    // Test side.
    void setPeerId(int id) { peerId_ = id; }
    void injectPlayerConnected(int peer);
    void injectPlayerDisconnected(int peer);
    void injectReady(bool ready);
    void injectPacket(RelayPacket packet);

    bool connected() const { return connected_; }
    const RelayConnectionRecord& record() const { return record_; }
    const std::vector<Sent>& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }

private:
    RelayConnectionRecord record_;
    RelayCallbacks callbacks_;
    bool connected_ = false;
    // Stays 0, meaning not seated, until the test calls setPeerId().
    int peerId_ = 0;
    std::vector<Sent> sent_;
    std::vector<std::function<void()>> inbox_;
};

}  // namespace kw
