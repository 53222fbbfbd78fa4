// A real kingsward-server on loopback for each test, on a fresh SQLite file or PostgreSQL schema.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "server/kingsward_server.h"
#include "test_client.h"

namespace kw::test {

struct Player {
    std::unique_ptr<JsonClient> client;
    std::string id;
    std::string name;
    JsonClient* operator->() { return client.get(); }
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Tests that need other settings change them here before the server starts.
    virtual void configure(server::ServerConfig&) {}
    void restartServer();

    std::unique_ptr<JsonClient> connect() { return std::make_unique<JsonClient>(server_->port()); }
    std::unique_ptr<RelayClient> connectRelay() {
        return std::make_unique<RelayClient>(server_->relayPort());
    }
    Json registerAccount(JsonClient& c, const std::string& name, const std::string& password);
    Json login(JsonClient& c, const std::string& name, const std::string& password);
    // Registers and logs in a new player on a connection of its own.
    Player player(const std::string& name, const std::string& password = "secret");
    void makeFriends(Player& a, Player& b);
    void advance(std::chrono::milliseconds by) { now_ += by.count(); }

    server::ServerConfig config_;
    std::shared_ptr<std::atomic<int64_t>> clock_ = std::make_shared<std::atomic<int64_t>>(0);
    std::atomic<int64_t>& now_ = *clock_;
    std::unique_ptr<server::KingswardServer> server_;

private:
    std::filesystem::path dir_;
    std::string pgSchema_;
};

// True when the test runs against PostgreSQL (the `pg` label).
bool usingPostgres();

}  // namespace kw::test
