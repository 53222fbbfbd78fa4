// A real kingsward-server on loopback (SQLite in a folder of its own) and whole games talking to
// it over the network, each with its own settings file and back-end client, stepped in turn on
// the test's thread while the server and the clients' network threads run beside them.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "match/game_flow_script.h"
#include "menus/ui.h"
#include "menus/window_helpers.h"
#include "online/data_gatherer.h"
#include "online/network_script.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "server/accounts/password_hasher.h"
#include "server/kingsward_server.h"

namespace kw::test {

inline constexpr const char* kMenu = "/Main UI/StartGameMenu";
// The limits below guard against a hang, not against slowness: sanitized builds run the games
// several times slower, so they get that much longer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSlowdown = 10;
#else
inline constexpr double kSlowdown = 1;
#endif
inline constexpr const char* kWindows = "/Main UI/StartGameMenu/MenuWindows";

// One player's game: the runtime a player's program would run, driven through its console as
// the player's taps and typing would.
class Game {
public:
    Game(const std::string& name, uint16_t serverPort, const std::filesystem::path& folder)
        : name_(name), settingsFile_(folder / (name + ".json")) {
        RuntimeOptions options;
        options.contentDir = KW_TEST_CONTENT_DIR;
        options.settingsFile = settingsFile_;
        runtime_ = std::make_unique<GameRuntime>(options);
        runtime_->connectBackend({"127.0.0.1", serverPort});
        console_ = std::make_unique<Console>(*runtime_);
    }

    const std::string& name() const { return name_; }
    Engine& engine() { return runtime_->engine(); }
    SettingsStore& settings() { return runtime_->settings(); }
    GameRuntime& runtime() { return *runtime_; }
    const std::filesystem::path& settingsFile() const { return settingsFile_; }

    // A console command that must succeed; its answer.
    Json run(const std::string& line) {
        Json answer = console_->execute(line);
        if (answer.contains("error"))
            throw std::runtime_error(name_ + ": " + line + " -> " + answer.dump());
        return answer;
    }
    void tap(const std::string& path) { run("tap-object \"" + path + "\""); }

    GameObject* find(const std::string& path) { return engine().findAny(path); }
    GameObject& object(const std::string& path) {
        GameObject* o = find(path);
        if (!o)
            throw std::runtime_error(name_ + ": no object " + path);
        return *o;
    }
    bool shown(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        Text* t = object(path).getComponent<Text>();
        return t ? t->text : std::string();
    }
    // Typed into a text field, as the player would after tapping it.
    void type(const std::string& path, const std::string& value) {
        object(path).getComponent<TextField>()->setText(value);
    }

    // A figure of the opponent panel on the multiplayer screen.
    std::string panel(const std::string& name) {
        GameObject* figure = menu::findBelow(object("/Main UI/MultiplayerInfo"), name);
        if (!figure)
            throw std::runtime_error(name_ + ": no figure " + name);
        return figure->getComponent<Text>()->text;
    }
    bool inMatchScene() { return engine().activeScene().name() == "GameScene"; }
    NetworkScript* network() { return componentOf<NetworkScript>(engine().find("NetworkManager")); }
    DataGatherer* gatherer() { return componentOf<DataGatherer>(engine().find("NetworkManager")); }
    GameFlowScript* flow() { return componentOf<GameFlowScript>(engine().find("GameFlow")); }
    UI* menu() { return componentOf<UI>(find(kMenu)); }
    // The main menu's message window, when it is shown.
    std::string failMessage() {
        UI* m = menu();
        if (!m || !m->failWindow || !m->failWindow->activeInHierarchy() || !m->failText)
            return {};
        return m->failText->text;
    }

private:
    std::string name_;
    std::filesystem::path settingsFile_;
    std::unique_ptr<GameRuntime> runtime_;
    std::unique_ptr<Console> console_;
};

class TwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("kw-online-" + std::to_string(::getpid()) + "-" + server::randomHex(4));
        std::filesystem::create_directories(folder_);
        config_.port = 0;
        config_.relayPort = 0;
        config_.database = (folder_ / "server.sqlite").string();
        config_.hashThreads = 2;
        config_.hashCost = {1, 8192};
        config_.requestRate = 1000;
        config_.requestBurst = 2000;
        // The games run faster than the wall clock here, so their packets come faster too.
        config_.relayRate = 100000;
        config_.relayBurst = 200000;
        startServer();
    }
    // The server stops as a crash or a lost network would take it away from the games...
    void stopServer() { server_.reset(); }
    // ... and comes back on the same ports and database.
    void startServer() {
        auto offset = offset_;
        server_ = std::make_unique<server::KingswardServer>(
            config_, [offset] { return server::systemClockMs() + offset->load(); });
        server_->start();
        config_.port = server_->port();
        config_.relayPort = server_->relayPort();
    }
    void TearDown() override {
        games_.clear();
        server_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    Game& newGame(const std::string& name) {
        games_.push_back(std::make_unique<Game>(name, server_->port(), folder_));
        return *games_.back();
    }
    // A game closed as a player closes the program: it stops at once, without a goodbye.
    void close(Game& game) {
        for (auto it = games_.begin(); it != games_.end(); ++it)
            if (it->get() == &game) {
                games_.erase(it);
                return;
            }
    }

    // Runs a frame of every game in turn until `done` holds; false when `seconds` of wall time
    // pass first.
    bool until(const std::function<bool()>& done, double seconds = 20) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kSlowdown);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            frame();
        }
        return true;
    }
    // Frames of every game; game time runs alike in all of them.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // One frame of every game. The games run faster than the wall clock here, so the server's
    // clock is moved on by the frame too: it judges play by the time it saw (how long a match
    // lasted, how long a player was logged in), which for a player is at least the game time.
    void frame() {
        for (auto& g : games_)
            g->engine().step();
        frameMs_ += Clock::kFrameSeconds * 1000;
        const auto whole = static_cast<int64_t>(frameMs_);
        *offset_ += whole;
        frameMs_ -= static_cast<double>(whole);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // The server's clock moved ahead, as if that much time had passed for it.
    void serverTimePasses(std::chrono::seconds by) { *offset_ += by.count() * 1000; }

    // The start scene, the way the game opens it after its splash.
    void openMenu(Game& g) {
        g.run("scene StartScene");
        ASSERT_TRUE(until([&] { return g.network() && g.network()->backend->available(); }))
            << g.name() << " never reached the server";
    }
    // A new account made and logged into through the login and registration windows.
    void registerAndLogIn(Game& g, const std::string& password = "secret") {
        openMenu(g);
        g.tap(std::string(kWindows) + "/LoginMenu/CreateAccountButton");
        g.type(std::string(kWindows) + "/CreateAccount/UsernameInput", g.name());
        g.type(std::string(kWindows) + "/CreateAccount/PasswordInput", password);
        g.tap(std::string(kWindows) + "/CreateAccount/RegisterButton");
        ASSERT_TRUE(until([&] { return g.shown(std::string(kWindows) + "/LoginMenu"); }))
            << g.name() << ": " << g.failMessage();
        logIn(g, password);
    }
    void logIn(Game& g, const std::string& password = "secret") {
        g.type(std::string(kWindows) + "/LoginMenu/UsernameInput", g.name());
        g.type(std::string(kWindows) + "/LoginMenu/PasswordInput", password);
        g.tap(std::string(kWindows) + "/LoginMenu/LoginButton");
        ASSERT_TRUE(until([&] { return g.menu() && !g.menu()->offline; }))
            << g.name() << ": " << g.failMessage();
        EXPECT_EQ(g.menu()->accountName->text, "Logged in as " + g.name());
    }
    // Play, Multiplayer, Find match, and the difficulty's button.
    void searchMatch(Game& g, const std::string& difficultyButton) {
        g.tap(std::string(kMenu) + "/Buttons/PlayButton");
        g.tap(std::string(kWindows) + "/PlayGameMenu/MultiplayerButton");
        g.tap(std::string(kWindows) + "/MultiplayerMenu/FindMatchButton");
        g.tap(std::string(kWindows) + "/DifficultyWindow/" + difficultyButton);
        EXPECT_TRUE(g.shown(std::string(kWindows) + "/FindingMatch"));
    }
    // Both games in their match scene, through the welcome and the team chooser, each with
    // Humans, the first start over and the opponent's first state shown.
    void playUntilBuilding(Game& a, Game& b) {
        ASSERT_TRUE(until([&] { return a.inMatchScene() && b.inMatchScene(); }))
            << "the match scene never opened: " << a.failMessage() << " / " << b.failMessage();
        const std::string humans = "/Main UI/StartGameMenu/TeamChooser/Humans";
        ASSERT_TRUE(until([&] { return a.shown(humans) && b.shown(humans); }, 30))
            << "the welcome never made way for the team chooser";
        a.tap(humans);
        b.tap(humans);
        ASSERT_TRUE(until([&] {
            return a.gatherer()->packetReceived && b.gatherer()->packetReceived &&
                   a.flow()->buildingTime > 0 && b.flow()->buildingTime > 0;
        })) << "the ready handshake or the first state never came through";
    }

    std::filesystem::path folder_;
    server::ServerConfig config_;
    std::shared_ptr<std::atomic<int64_t>> offset_ = std::make_shared<std::atomic<int64_t>>(0);
    double frameMs_ = 0;  // game time not yet passed on to the server's clock
    std::unique_ptr<server::KingswardServer> server_;
    std::vector<std::unique_ptr<Game>> games_;
};

}  // namespace kw::test
