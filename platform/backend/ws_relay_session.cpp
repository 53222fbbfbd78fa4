// The relay's binary frames (docs/protocol.md, part 2) over a MessageSocket.
#include "platform/backend/ws_relay_session.h"

#include "platform/backend/relay_frames.h"

namespace kw {

namespace {

// Runs a relay session over a MessageSocket, with all of its events handled inside poll().
// connect() opens the socket once, using the record that configure() must have stored before.
// poll() then answers the opened event with the join frame, passes each message to onFrame(),
// which decodes it and calls the matching callback, and turns the first close into ready(false).
MessageSocket::Options relayOptions() {
    MessageSocket::Options o;
    o.binary = true;
    o.reconnect = false;  // a seat is taken once; a lost session is the match's end
    return o;
}

}  // namespace

WsRelaySession::WsRelaySession() : WsRelaySession(platformSocket(relayOptions())) {}

WsRelaySession::WsRelaySession(std::unique_ptr<MessageSocket> socket)
    : socket_(std::move(socket)) {}

WsRelaySession::~WsRelaySession() = default;

void WsRelaySession::configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) {
    record_ = record;
    callbacks_ = std::move(callbacks);
}

void WsRelaySession::connect() {
    if (connecting_)
        return;
    // Never reset, so a session that has closed cannot be opened again.
    connecting_ = true;
    socket_->open(record_.host, static_cast<uint16_t>(record_.port));
}

void WsRelaySession::send(int opCode, DeliveryIntent intent, const RelayRecord& data,
                          const std::vector<int>& targetPeers) {
    const std::vector<uint8_t> frame = relay::sendFrame(opCode, intent, data, targetPeers);
    // The socket takes chars, so the bytes are only viewed as such; the explicit size keeps zero
    // bytes inside a frame from cutting it short.
    socket_->send({reinterpret_cast<const char*>(frame.data()), frame.size()});
}

void WsRelaySession::disconnect() {
    // Without a connect() there is nothing to close. The end is told by poll() when the Closed
    // event arrives, not from here.
    if (connecting_)
        socket_->close();
}

void WsRelaySession::poll() {
    // The buffer is moved into a local, so a callback that calls poll() again fills another vector
    // and leaves this loop's iterators valid.
    std::vector<MessageSocket::Event> events = std::move(events_);
    events.clear();
    socket_->poll(events);
    for (const MessageSocket::Event& e : events) {
        switch (e.kind) {
            case MessageSocket::Event::Opened: {
                // The join goes out from poll(), so an opened socket takes no seat until the next
                // poll().
                const std::vector<uint8_t> join = relay::joinFrame(record_.accessToken);
                socket_->send({reinterpret_cast<const char*>(join.data()), join.size()});
                break;
            }
            case MessageSocket::Event::Message:
                onFrame(e.data);
                break;
            case MessageSocket::Event::Closed:
                ownPeer_ = 0;
                if (!ended_) {
                    ended_ = true;
                    if (callbacks_.ready)
                        callbacks_.ready(false);
                }
                break;
        }
    }
    // clear() drops the handled events but keeps the storage, which goes back to events_ for the
    // next frame.
    events.clear();
    events_ = std::move(events);
}

// Called for each message in arrival order, so ownPeer_ is already set when callbacks for later
// frames run. A frame that relay::read cannot decode is dropped without ending the session.
void WsRelaySession::onFrame(const std::string& frame) {
    auto incoming = relay::read({reinterpret_cast<const uint8_t*>(frame.data()), frame.size()});
    if (!incoming)
        return;
    if (const auto* joined = std::get_if<relay::Joined>(&*incoming)) {
        ownPeer_ = joined->peerId;
    } else if (const auto* c = std::get_if<relay::PeerConnected>(&*incoming)) {
        if (callbacks_.playerConnected)
            callbacks_.playerConnected(c->peerId);
    } else if (const auto* d = std::get_if<relay::PeerDisconnected>(&*incoming)) {
        if (callbacks_.playerDisconnected)
            callbacks_.playerDisconnected(d->peerId);
    } else if (std::holds_alternative<relay::Ready>(*incoming)) {
        if (callbacks_.ready)
            callbacks_.ready(true);
    } else if (const auto* p = std::get_if<RelayPacket>(&*incoming)) {
        if (callbacks_.packet)
            callbacks_.packet(*p);
    }
    // Errors are the relay's to log; a refused join ends in a close.
}

// 0 until the relay's Joined frame is handled, and 0 again once the close is.
int WsRelaySession::peerId() const {
    return ownPeer_;
}

}  // namespace kw
