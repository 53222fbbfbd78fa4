// RelaySession over a WebSocket to kingsward-server's relay, on a network thread of its own.
#pragma once

#include <memory>

#include "platform/backend/relay_session.h"

namespace kw {

class WsRelaySession : public RelaySession {
public:
    WsRelaySession();
    ~WsRelaySession() override;
    WsRelaySession(const WsRelaySession&) = delete;
    WsRelaySession& operator=(const WsRelaySession&) = delete;

    void configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) override;
    void connect() override;
    void send(int opCode, DeliveryIntent intent, const RelayRecord& data,
              const std::vector<int>& targetPeers) override;
    void disconnect() override;
    void poll() override;
    int peerId() const override;

    struct Impl;  // defined in the .cpp so no network headers leak out

private:
    std::unique_ptr<Impl> impl_;
    RelayCallbacks callbacks_;
};

}  // namespace kw
