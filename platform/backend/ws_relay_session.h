// RelaySession over a WebSocket to kingsward-server's relay: the platform's socket (a network
// thread on the desktop, the browser's in a web page) under one session.
#pragma once

#include <memory>
#include <vector>

#include "platform/backend/message_socket.h"
#include "platform/backend/relay_session.h"

namespace kw {

// Joins with the match's token once the socket is open, hands the relay's events to the
// callbacks in poll(), and tells ready(false) once when this side's connection ends, whether it
// had opened or not. One connection per session: connect() again does nothing.
class WsRelaySession : public RelaySession {
public:
    WsRelaySession();
    // Over the given socket (for tests, a scripted one).
    explicit WsRelaySession(std::unique_ptr<MessageSocket> socket);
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

private:
    void onFrame(const std::string& frame);

    std::unique_ptr<MessageSocket> socket_;
    RelayConnectionRecord record_;
    RelayCallbacks callbacks_;
    bool connecting_ = false;  // connect() was called
    bool ended_ = false;       // ready(false) has been told
    int ownPeer_ = 0;
    std::vector<MessageSocket::Event> events_;  // poll()'s buffer, kept for its capacity
};

}  // namespace kw
