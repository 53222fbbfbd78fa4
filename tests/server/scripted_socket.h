// A MessageSocket the test drives: it queues the events the test scripts and keeps what the
// client sent, holding to the socket's rule that a send goes out only on a connection whose
// Opened the client has been handed and whose Closed it has not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/message_socket.h"

namespace kw::test {

class ScriptedSocket : public MessageSocket {
public:
    // What the test reads and scripts; it outlives the socket the client owns.
    struct Script {
        int opens = 0;
        std::string host;
        uint16_t port = 0;
        bool closed = false;
        std::vector<std::string> sent;
        std::vector<Event> queued;

        void opened() { queued.push_back({Event::Opened, {}}); }
        void message(std::string data) { queued.push_back({Event::Message, std::move(data)}); }
        void ended() { queued.push_back({Event::Closed, {}}); }
    };

    explicit ScriptedSocket(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    void open(const std::string& host, uint16_t port) override {
        ++script_->opens;
        script_->host = host;
        script_->port = port;
    }
    void send(std::string_view data) override {
        if (up_)
            script_->sent.emplace_back(data);
    }
    void close() override {
        script_->closed = true;
        script_->ended();
    }
    void poll(std::vector<Event>& out) override {
        for (Event& e : script_->queued) {
            if (e.kind != Event::Message)
                up_ = e.kind == Event::Opened;
            out.push_back(std::move(e));
        }
        script_->queued.clear();
    }

private:
    std::shared_ptr<Script> script_;
    bool up_ = false;
};

}  // namespace kw::test
