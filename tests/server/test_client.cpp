// Blocking Beast clients with receive time-outs, for tests only.
#include "test_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <stdexcept>

#include "server/relay/relay_protocol.h"

namespace kw::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

class RawSocket {
public:
    // Connecting and the handshake throw on failure, so a client that was constructed has had an
    // open connection.
    explicit RawSocket(uint16_t port) : ws_(io_) {
        tcp::resolver resolver(io_);
        asio::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
        ws_.handshake("127.0.0.1", "/");
    }

    void write(const void* data, std::size_t size, bool binary) {
        // The setting holds for later messages too, so it is made anew before each write.
        ws_.binary(binary);
        beast::error_code ec;
        ws_.write(asio::buffer(data, size), ec);
        if (ec)
            closed_ = true;
    }

    // Text messages framed here and sent in one write, so that they reach the server together
    // however this process is scheduled.
    void writeTogether(const std::vector<std::string>& texts) {
        // The WebSocket standard requires a client to mask its frames. ws_ does so by itself, but
        // these bytes go past it straight to the TCP socket. The XOR starts again at the first
        // mask byte for each message.
        constexpr uint8_t kMask[4] = {0x5a, 0xc3, 0x17, 0x8e};
        std::string bytes;
        for (const std::string& text : texts) {
            bytes += static_cast<char>(0x81);  // the final frame of a text message
            const std::size_t n = text.size();
            // The length byte carries the mask bit 0x80 and a length up to 125; the value 126
            // there announces two length bytes, high byte first. A 5-byte text gets 0x85, a
            // 300-byte text 0xfe 0x01 0x2c.
            if (n < 126) {
                bytes += static_cast<char>(0x80 | n);
            } else if (n <= 0xffff) {
                bytes += static_cast<char>(0x80 | 126);
                bytes += static_cast<char>(n >> 8);
                bytes += static_cast<char>(n & 0xff);
            } else {
                // Thrown before the write below, so none of the messages has gone out.
                throw std::invalid_argument("writeTogether: a message over 64 KiB");
            }
            bytes.append(reinterpret_cast<const char*>(kMask), sizeof kMask);
            for (std::size_t i = 0; i < n; ++i)
                bytes += static_cast<char>(text[i] ^ kMask[i % 4]);
        }
        beast::error_code ec;
        asio::write(ws_.next_layer(), asio::buffer(bytes), ec);
        if (ec)
            closed_ = true;
    }

    // Nothing on time-out or close. A read that times out stays pending, so the next call
    // picks up where it left off and the stream stays usable.
    std::optional<std::string> read(std::chrono::milliseconds timeout) {
        if (closed_)
            return std::nullopt;
        // The stream allows one read at a time, and that read owns buffer_ until it completes. A
        // call after a time-out therefore skips this block and waits for the read already started.
        if (!pending_) {
            pending_ = true;
            done_ = false;
            buffer_.clear();
            ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
                done_ = true;
                error_ = ec;
            });
        }
        // Once run_for runs out of work the context counts as stopped, and without restart the
        // next run_for would return at once. It also returns early when the read completes, so
        // timeout is only an upper bound.
        io_.restart();
        io_.run_for(timeout);
        if (!done_)
            return std::nullopt;
        pending_ = false;
        // Any read error counts as closed, be it a proper close or a broken connection, and later
        // reads return at once.
        if (error_) {
            closed_ = true;
            return std::nullopt;
        }
        return beast::buffers_to_string(buffer_.data());
    }

    bool closed() const { return closed_; }

private:
    // Declared before ws_, which is built on it and has to be destroyed first.
    asio::io_context io_;
    beast::websocket::stream<tcp::socket> ws_;
    beast::flat_buffer buffer_;
    bool pending_ = false;
    bool done_ = false;
    beast::error_code error_;
    bool closed_ = false;
};

JsonClient::JsonClient(uint16_t port) : socket_(std::make_unique<RawSocket>(port)) {}
// Defined here, where RawSocket is complete: unique_ptr cannot delete the type the header merely
// declares.
JsonClient::~JsonClient() = default;

void JsonClient::sendRaw(const std::string& text) {
    socket_->write(text.data(), text.size(), false);
}

void JsonClient::sendTogether(const std::vector<std::string>& texts) {
    socket_->writeTogether(texts);
}

void JsonClient::sendBinary(const std::vector<uint8_t>& bytes) {
    socket_->write(bytes.data(), bytes.size(), true);
}

std::optional<Json> JsonClient::next(std::chrono::milliseconds timeout) {
    auto text = socket_->read(timeout);
    if (!text)
        return std::nullopt;
    // Stored before parsing and for pushes too. After call it is the matching answer, but after
    // waitPush it may be a push.
    lastText_ = *text;
    return Json::parse(*text);
}

Json JsonClient::call(Json request) {
    int64_t id = nextId_++;
    request["requestId"] = id;
    sendRaw(request.dump());
    for (;;) {
        // The 5 seconds start again for each message, so pushes in between prolong the whole wait.
        auto message = next(5s);
        if (!message)
            throw std::runtime_error("no answer to " + request.dump());
        if (message->contains("push")) {
            pushes_.push_back(*message);
            continue;
        }
        // Ids start at 1, so the -1 standing in for a missing requestId matches none. An answer
        // with another id is dropped.
        if (message->value("requestId", int64_t{-1}) == id)
            return *message;
    }
}

Json JsonClient::call(const std::string& name, Json fields) {
    fields["request"] = name;
    return call(std::move(fields));
}

Json JsonClient::event(const std::string& key, Json attributes) {
    return call("event", Json{{"eventKey", key}, {"attributes", std::move(attributes)}});
}

std::optional<Json> JsonClient::waitPush(const std::string& type,
                                         std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Kept pushes are searched first, oldest first, so one already received is found even with
        // a timeout of 0. The copy is made before erase invalidates the iterator.
        for (auto it = pushes_.begin(); it != pushes_.end(); ++it) {
            if ((*it)["push"] == type) {
                Json found = *it;
                pushes_.erase(it);
                return found;
            }
        }
        // Waiting only for what is left until the fixed deadline keeps a stream of other messages
        // from extending it.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto message = next(left);
        if (!message)
            return std::nullopt;
        // The push is matched on the next turn of the loop or stays for a later waitPush; an
        // answer read here is lost.
        if (message->contains("push"))
            pushes_.push_back(*message);
    }
}

// Reads and discards waiting messages until the socket fails or stays silent for a second, so a
// test must take the messages it needs beforehand.
bool JsonClient::closed() {
    while (!socket_->closed()) {
        if (!socket_->read(1s))
            break;
    }
    return socket_->closed();
}

RelayClient::RelayClient(uint16_t port) : socket_(std::make_unique<RawSocket>(port)) {}
RelayClient::~RelayClient() = default;

void RelayClient::join(const std::string& token) {
    // The token follows the type byte without a length and runs to the end of the frame.
    std::vector<uint8_t> frame{relay::kJoin};
    frame.insert(frame.end(), token.begin(), token.end());
    sendRaw(frame);
}

void RelayClient::send(int32_t opCode, const RelayRecord& record,
                       const std::vector<uint8_t>& targets) {
    // Byte 0 is the type, bytes 1 to 4 the opCode, byte 5 is 0 and byte 6 the number of targets;
    // the targets and the record follow. With targets {2} the record starts at byte 8. The count
    // has one byte, so it can express at most 255 targets.
    std::vector<uint8_t> frame(6);
    frame[0] = relay::kSend;
    relay::putI32(frame.data() + 1, opCode);
    frame[5] = 0;
    frame.push_back(static_cast<uint8_t>(targets.size()));
    frame.insert(frame.end(), targets.begin(), targets.end());
    record.encode(frame);
    sendRaw(frame);
}

void RelayClient::sendRaw(const std::vector<uint8_t>& bytes) {
    socket_->write(bytes.data(), bytes.size(), true);
}

std::optional<RelayEvent> RelayClient::next(std::chrono::milliseconds timeout) {
    auto text = socket_->read(timeout);
    // An empty frame has no type byte to read, so it gives the same result as a time-out.
    if (!text || text->empty())
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text->data());
    RelayEvent e;
    e.type = bytes[0];
    if (e.type == relay::kPacket) {
        // The type, four opCode bytes and the sender make six bytes; the record takes the rest.
        if (text->size() < 6)
            throw std::runtime_error("short packet frame");
        e.opCode = relay::getI32(bytes + 1);
        e.peer = bytes[5];
        auto record = RelayRecord::decode({bytes + 6, text->size() - 6});
        if (!record)
            throw std::runtime_error("relay sent a record that does not decode");
        e.record = *record;
    } else if (e.type == relay::kError) {
        e.peer = text->size() > 1 ? bytes[1] : 0;
        e.text = text->substr(2);
    } else if (text->size() > 1) {
        e.peer = bytes[1];
    }
    return e;
}

std::optional<RelayEvent> RelayClient::waitFor(uint8_t type, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto e = next(left);
        if (!e)
            return std::nullopt;
        // Events of other types are lost, so successive waits must follow the order in which the
        // relay sends.
        if (e->type == type)
            return e;
    }
}

bool RelayClient::closed() {
    while (!socket_->closed()) {
        if (!socket_->read(1s))
            break;
    }
    return socket_->closed();
}

}  // namespace kw::test
