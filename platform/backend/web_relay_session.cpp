// The relay's binary frames over the browser's WebSocket (docs/protocol.md, part 2).
#include "platform/backend/web_relay_session.h"

#include <optional>
#include <vector>

#include <emscripten/websocket.h>

#include "platform/backend/relay_frames.h"

namespace kw {

// Runs a relay session over one browser WebSocket, whose events arrive from the page's event loop
// between calls to poll(). connect() opens the socket from the record that configure() stored,
// onOpen sends the join frame, and onMessage decodes frames and queues them in events. poll()
// drains that queue into the game's callbacks. A failed connect() and a close both go through
// end(), which queues one empty entry and leaves ended set, so the object cannot connect a second
// time.
struct WebRelaySession::Impl {
    RelayConnectionRecord record;
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    bool open = false;
    bool ended = false;  // ready(false) is told once
    int ownPeer = 0;
    // What the socket brought since the last poll, in order; an empty entry is the end of the
    // connection.
    std::vector<std::optional<relay::Incoming>> events;

    static EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent* e, void* user) {
        auto* self = static_cast<Impl*>(user);
        // end() sets socket to 0, so an event from a handle already given up matches nothing and
        // is ignored.
        if (e->socket != self->socket)
            return EM_TRUE;
        self->open = true;
        std::vector<uint8_t> join = relay::joinFrame(self->record.accessToken);
        emscripten_websocket_send_binary(self->socket, join.data(),
                                         static_cast<uint32_t>(join.size()));
        return EM_TRUE;
    }
    static EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (e->socket != self->socket || e->isText)
            return EM_TRUE;
        auto incoming = relay::read({e->data, e->numBytes});
        if (!incoming)
            return EM_TRUE;
        // The peer id is stored at once instead of being queued, so peerId() can answer before the
        // next poll() and there is no callback for it.
        if (const auto* joined = std::get_if<relay::Joined>(&*incoming)) {
            self->ownPeer = joined->peerId;
            return EM_TRUE;
        }
        // Errors are the relay's to log; a refused join ends in a close.
        if (std::holds_alternative<relay::Error>(*incoming))
            return EM_TRUE;
        self->events.emplace_back(std::move(*incoming));
        return EM_TRUE;
    }
    static EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (e->socket == self->socket)
            self->end();
        return EM_TRUE;
    }

    // Reached from onClose and from a connect() that got no socket; in the second case there is no
    // handle to delete. The ended flag keeps a repeated call from queuing a second ready(false).
    void end() {
        if (socket) {
            emscripten_websocket_delete(socket);
            socket = 0;
        }
        open = false;
        ownPeer = 0;
        if (!ended) {
            ended = true;
            // Queued behind the frames already received, so poll() hands those out before it tells
            // ready(false).
            events.emplace_back(std::nullopt);
        }
    }
};

WebRelaySession::WebRelaySession() : impl_(std::make_unique<Impl>()) {}

WebRelaySession::~WebRelaySession() {
    if (impl_->socket) {
        emscripten_websocket_close(impl_->socket, 1000, "");
        // The browser's callbacks hold a raw pointer to Impl; deleting the handle detaches them
        // before Impl is freed. No ready(false) is told on this path.
        emscripten_websocket_delete(impl_->socket);
    }
}

void WebRelaySession::configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) {
    impl_->record = record;
    callbacks_ = std::move(callbacks);
}

void WebRelaySession::connect() {
    Impl& s = *impl_;
    if (s.socket || s.ended)
        return;  // one session per object
    const std::string url = "ws://" + s.record.host + ":" + std::to_string(s.record.port) + "/";
    EmscriptenWebSocketCreateAttributes attrs;
    emscripten_websocket_init_create_attributes(&attrs);
    // attrs only borrows the characters, so url must outlive the call that creates the socket.
    attrs.url = url.c_str();
    attrs.protocols = nullptr;
    attrs.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attrs);
    if (socket <= 0) {
        // Even an immediate failure is told through the queue: ready(false) comes from the next
        // poll(), never from inside connect().
        s.end();
        return;
    }
    s.socket = socket;
    emscripten_websocket_set_onopen_callback(socket, &s, Impl::onOpen);
    emscripten_websocket_set_onmessage_callback(socket, &s, Impl::onMessage);
    emscripten_websocket_set_onclose_callback(socket, &s, Impl::onClose);
}

void WebRelaySession::send(int opCode, DeliveryIntent intent, const RelayRecord& data,
                           const std::vector<int>& targetPeers) {
    Impl& s = *impl_;
    if (!s.open)
        return;
    std::vector<uint8_t> frame = relay::sendFrame(opCode, intent, data, targetPeers);
    emscripten_websocket_send_binary(s.socket, frame.data(), static_cast<uint32_t>(frame.size()));
}

void WebRelaySession::disconnect() {
    Impl& s = *impl_;
    // This only asks for the close. The handle stays until onClose runs end(), and a later poll()
    // tells ready(false).
    if (s.socket && s.open)
        emscripten_websocket_close(s.socket, 1000, "");
}

void WebRelaySession::poll() {
    std::vector<std::optional<relay::Incoming>> work;
    // Taking the whole queue first means a callback that calls poll() again finds it empty and no
    // event is handled twice.
    work.swap(impl_->events);
    for (const auto& e : work) {
        if (!e) {
            if (callbacks_.ready)
                callbacks_.ready(false);
        } else if (const auto* c = std::get_if<relay::PeerConnected>(&*e)) {
            if (callbacks_.playerConnected)
                callbacks_.playerConnected(c->peerId);
        } else if (const auto* d = std::get_if<relay::PeerDisconnected>(&*e)) {
            if (callbacks_.playerDisconnected)
                callbacks_.playerDisconnected(d->peerId);
        } else if (std::holds_alternative<relay::Ready>(*e)) {
            if (callbacks_.ready)
                callbacks_.ready(true);
        } else if (const auto* p = std::get_if<RelayPacket>(&*e)) {
            if (callbacks_.packet)
                callbacks_.packet(*p);
        }
    }
}

int WebRelaySession::peerId() const {
    return impl_->ownPeer;
}

}  // namespace kw
