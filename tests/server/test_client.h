// Blocking WebSocket clients for the server tests: one speaks the JSON requests, one the relay.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/relay_record.h"

namespace kw::test {

using Json = nlohmann::json;
using namespace std::chrono_literals;

class RawSocket;

class JsonClient {
public:
    explicit JsonClient(uint16_t port);
    ~JsonClient();

    // Sends `request` with a fresh requestId and returns the answer carrying that id; pushed
    // messages that arrive meanwhile are kept for waitPush.
    Json call(Json request);
    Json call(const std::string& name, Json fields);
    Json event(const std::string& key, Json attributes);
    // The raw text of the last answer, as the game sees it.
    const std::string& lastText() const { return lastText_; }

    void sendRaw(const std::string& text);
    // Several text messages in one write to the socket.
    void sendTogether(const std::vector<std::string>& texts);
    void sendBinary(const std::vector<uint8_t>& bytes);
    // Next message of any kind, or nothing when none arrives in time (or the socket closed).
    std::optional<Json> next(std::chrono::milliseconds timeout = 2s);
    std::optional<Json> waitPush(const std::string& type, std::chrono::milliseconds timeout = 3s);
    bool closed();

private:
    std::unique_ptr<RawSocket> socket_;
    std::deque<Json> pushes_;
    int64_t nextId_ = 1;
    std::string lastText_;
};

struct RelayEvent {
    uint8_t type = 0;
    int32_t opCode = 0;
    uint8_t peer = 0;  // own id, connected/disconnected peer, or packet sender
    RelayRecord record;
    std::string text;
};

class RelayClient {
public:
    RelayClient(uint16_t port);
    ~RelayClient();

    void join(const std::string& token);
    void send(int32_t opCode, const RelayRecord& record, const std::vector<uint8_t>& targets);
    void sendRaw(const std::vector<uint8_t>& bytes);
    std::optional<RelayEvent> next(std::chrono::milliseconds timeout = 2s);
    // Skips events until one of `type` arrives.
    std::optional<RelayEvent> waitFor(uint8_t type, std::chrono::milliseconds timeout = 2s);
    bool closed();

private:
    std::unique_ptr<RawSocket> socket_;
};

}  // namespace kw::test
