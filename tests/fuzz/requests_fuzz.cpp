// The server's request dispatch, through handleText as the WebSocket transport calls it: each
// line of the input is one text message on one connection, answered by the real service over an
// in-memory SQLite database. Every text the server sends must be a JSON object.
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "server/accounts/password_hasher.h"
#include "server/db/sql_storage.h"
#include "server/db/sqlite_database.h"
#include "server/game_service.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace kw::server;

struct Link final : ClientLink {
    std::size_t sent = 0;
    bool closed = false;
    void sendText(std::string text) override {
        const auto j = nlohmann::json::parse(text, nullptr, false);
        KW_FUZZ_CHECK(j.is_object());
        ++sent;
    }
    void close() override { closed = true; }
};

// One server, rebuilt now and then so that the accounts the inputs make do not pile up.
struct Server {
    int64_t nowMs = 1'700'000'000'000;
    boost::asio::io_context io;
    ServerConfig config;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<PasswordHasher> hasher;
    std::unique_ptr<GameService> service;

    Server() {
        config.database = ":memory:";
        config.hashThreads = 1;
        config.hashCost = {1, 8 * 1024};  // libsodium's least, so an input's log-ins cost little
        storage = std::make_unique<SqlStorage>(std::make_unique<SqliteDatabase>(":memory:"));
        hasher = std::make_unique<PasswordHasher>(config.hashThreads, config.hashCost);
        service = std::make_unique<GameService>(
            io, config, *storage, *hasher,
            RelayBridge{[](RelayMatchSetup) {}, [](std::string, std::string) {}},
            [this] { return nowMs; });
        service->setRelayEndpoint("relay.example", 7351);
    }

    // Runs the loop until the connection has had `answers` texts or nothing more comes: a
    // password hash finishes on the pool's thread, so the loop waits a little for it.
    void settle(const Link& link, std::size_t answers) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (true) {
            io.restart();
            const std::size_t ran = io.poll();
            if (link.sent >= answers || std::chrono::steady_clock::now() > giveUp)
                return;
            if (ran == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<Server> server;
    static int inputs = 0;
    if (!server || ++inputs % 20000 == 0)
        server = std::make_unique<Server>();
    server->nowMs += 1000;

    auto link = std::make_shared<Link>();
    const uint64_t id = server->service->open(link, "203.0.113.7");
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::size_t requests = 0;
    while (!rest.empty() && !link->closed && requests < 32) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        server->service->handleText(id, line);
        server->settle(*link, ++requests);
        server->nowMs += 50;
    }
    server->service->close(id);
    server->settle(*link, 0);
    return 0;
}
