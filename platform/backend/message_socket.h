// A WebSocket to kingsward-server as the game's main thread sees it: what the connection brings
// is queued as it comes and handed out by poll(), so the clients above it (the back-end client
// and the relay session) keep all their state on the main thread, whatever runs the socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class MessageSocket {
public:
    struct Event {
        enum Kind : uint8_t {
            Opened,   // a connection is up; sends now go on it
            Message,  // one whole message of the socket's kind, in `data`
            Closed,   // an attempt ended, whether or not it had opened
        } kind = Opened;
        std::string data;
    };

    struct Options {
        // Binary frames (the relay) or text (the request port); messages of the other kind
        // are dropped.
        bool binary = false;
        // After a loss or a failed attempt, try again this long after it, until close().
        bool reconnect = false;
        std::chrono::milliseconds reconnectDelay{2000};
    };

    virtual ~MessageSocket() = default;

    // Starts connecting to ws://host:port/; once per socket.
    virtual void open(const std::string& host, uint16_t port) = 0;
    // Sends on the connection whose Opened poll() handed out last, while it is up. Anything
    // sent before that, or after its Closed, is dropped: a message never reaches a connection
    // its sender has not seen open.
    virtual void send(std::string_view data) = 0;
    // Ends the current connection or attempt for good (its Closed still comes) and stops
    // reconnecting.
    virtual void close() = 0;
    // Appends what has come since the last call, in order.
    virtual void poll(std::vector<Event>& out) = 0;
};

// The socket of this platform: the browser's WebSocket in a web page, a Beast stream on a
// network thread of its own elsewhere.
std::unique_ptr<MessageSocket> platformSocket(MessageSocket::Options options);

}  // namespace kw
