// MessageSocket on the browser's WebSocket, whose events come on the page's event loop.
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include "platform/backend/message_socket.h"

namespace kw {

namespace {

// The page's event loop also runs the game's frames, so the socket's events come between
// frames; they are queued and handed out by poll(). A reconnect waits reconnectDelay counted
// from poll to poll.
class BrowserSocket final : public MessageSocket {
public:
    explicit BrowserSocket(Options options) : options_(options) {}

    ~BrowserSocket() override {
        if (!socket_)
            return;
        emscripten_websocket_close(socket_, 1000, "");
        emscripten_websocket_delete(socket_);  // also unhooks the callbacks below
    }

    void open(const std::string& host, uint16_t port) override {
        if (started_)
            return;
        started_ = true;
        url_ = "ws://" + host + ":" + std::to_string(port) + "/";
        attempt();
    }

    void send(std::string_view data) override {
        if (!socket_ || !sendable_)
            return;
        if (options_.binary) {
            emscripten_websocket_send_binary(socket_, const_cast<char*>(data.data()),
                                             static_cast<uint32_t>(data.size()));
        } else {
            const std::string text(data);
            emscripten_websocket_send_utf8_text(socket_, text.c_str());
        }
    }

    void close() override {
        stopped_ = true;
        // The socket's close event brings the Closed, connecting or open alike.
        if (socket_)
            emscripten_websocket_close(socket_, 1000, "");
    }

    void poll(std::vector<Event>& out) override {
        for (Event& e : events_) {
            if (e.kind != Event::Message)
                sendable_ = e.kind == Event::Opened;
            out.push_back(std::move(e));
        }
        events_.clear();
        if (options_.reconnect && started_ && !stopped_ && !socket_ &&
            emscripten_get_now() - endedAt_ >= static_cast<double>(options_.reconnectDelay.count()))
            attempt();
    }

private:
    void attempt() {
        sendable_ = false;
        EmscriptenWebSocketCreateAttributes attrs;
        emscripten_websocket_init_create_attributes(&attrs);
        attrs.url = url_.c_str();
        attrs.protocols = nullptr;
        attrs.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T s = emscripten_websocket_new(&attrs);
        if (s <= 0) {
            ended();
            return;
        }
        socket_ = s;
        emscripten_websocket_set_onopen_callback(s, this, onOpen);
        emscripten_websocket_set_onmessage_callback(s, this, onMessage);
        emscripten_websocket_set_onclose_callback(s, this, onClose);
        // An error is always followed by a close, which is where the end is handled.
    }

    void ended() {
        if (socket_) {
            emscripten_websocket_delete(socket_);
            socket_ = 0;
        }
        endedAt_ = emscripten_get_now();
        events_.push_back({Event::Closed, {}});
    }

    static EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent* e, void* user) {
        auto* self = static_cast<BrowserSocket*>(user);
        if (e->socket == self->socket_)
            self->events_.push_back({Event::Opened, {}});
        return EM_TRUE;
    }

    static EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
        auto* self = static_cast<BrowserSocket*>(user);
        if (e->socket != self->socket_ || static_cast<bool>(e->isText) == self->options_.binary)
            return EM_TRUE;
        std::string data(reinterpret_cast<const char*>(e->data), e->numBytes);
        // A text message comes with its terminating NUL.
        while (e->isText && !data.empty() && data.back() == '\0')
            data.pop_back();
        self->events_.push_back({Event::Message, std::move(data)});
        return EM_TRUE;
    }

    static EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
        auto* self = static_cast<BrowserSocket*>(user);
        if (e->socket == self->socket_)
            self->ended();
        return EM_TRUE;
    }

    const Options options_;
    std::string url_;
    bool started_ = false;
    bool stopped_ = false;
    bool sendable_ = false;  // the current socket's Opened has been handed out
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    double endedAt_ = 0;  // ms, emscripten_get_now()
    std::vector<Event> events_;
};

}  // namespace

std::unique_ptr<MessageSocket> platformSocket(MessageSocket::Options options) {
    return std::make_unique<BrowserSocket>(options);
}

}  // namespace kw
