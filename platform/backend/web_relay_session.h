// RelaySession over the browser's WebSocket, for the game in a web page.
#pragma once

#include <memory>

#include "platform/backend/relay_session.h"

namespace kw {

// The same session as WsRelaySession: join with the match's token, packets both ways, and
// ready(false) once when this side's connection ends. The socket's events are queued as the
// page's event loop brings them and run in poll().
class WebRelaySession : public RelaySession {
public:
    WebRelaySession();
    ~WebRelaySession() override;
    WebRelaySession(const WebRelaySession&) = delete;
    WebRelaySession& operator=(const WebRelaySession&) = delete;

    void configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) override;
    void connect() override;
    void send(int opCode, DeliveryIntent intent, const RelayRecord& data,
              const std::vector<int>& targetPeers) override;
    void disconnect() override;
    void poll() override;
    int peerId() const override;

    struct Impl;  // defined in the .cpp so no browser headers leak out

private:
    std::unique_ptr<Impl> impl_;
    RelayCallbacks callbacks_;
};

}  // namespace kw
