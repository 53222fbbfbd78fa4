// A headless game on a settings file of its own, driven through its console as the player's input
// drives it: the fixture that the scene tests build their own helpers on.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"

namespace kw::test {

// A number for each settings file a test program names, so that two fixtures of one process
// never share a file.
inline int nextSettingsFileNumber() {
    static int number = 0;
    return ++number;
}

// SetUp starts a game on the test content; a fixture that differs sets `runtimeOptions` (seed,
// back-end, content folder, extra types) before it, in its constructor or its own SetUp, or
// overrides SetUp to start the game later.
class ConsoleGameTest : public ::testing::Test {
protected:
    ConsoleGameTest() { runtimeOptions.contentDir = KW_TEST_CONTENT_DIR; }

    void SetUp() override { startGame(); }
    void TearDown() override {
        stopGame();
        std::filesystem::remove(settingsFile);
    }

    // A new game with `runtimeOptions` on the fixture's settings file, which keeps what an
    // earlier game of the test wrote there, as a player's program started again would.
    void startGame() {
        stopGame();
        RuntimeOptions options = runtimeOptions;
        options.settingsFile = settingsFile;
        runtime = std::make_unique<GameRuntime>(options);
        console = std::make_unique<Console>(*runtime);
    }
    // The console goes before the runtime it drives.
    void stopGame() {
        console.reset();
        runtime.reset();
    }

    Json run(const std::string& line) { return console->execute(line); }
    void ok(const std::string& line) { ASSERT_EQ(run(line), (Json{{"ok", true}})) << line; }
    // A real tap where the player would tap the object, through the pointer router.
    void tap(const std::string& path) { ok("tap-object \"" + path + "\""); }

    Engine& engine() { return runtime->engine(); }
    // The object at `path` (inactive ones too), or none.
    GameObject* find(const std::string& path) { return engine().findAny(path); }
    // A missing object fails the test and ends it (gtest reports the exception) rather than
    // handing back a null reference.
    GameObject& object(const std::string& path) {
        if (GameObject* o = find(path))
            return *o;
        throw std::runtime_error("no object " + path);
    }

    // What the next startGame() runs with; its settings file is always `settingsFile`.
    RuntimeOptions runtimeOptions;
    std::filesystem::path settingsFile =
        std::filesystem::temp_directory_path() /
        fmt::format("kw-game-{}-{}.json", ::getpid(), nextSettingsFileNumber());
    // TearDown ends the game before the fixture goes, so a stand-in back-end that a derived
    // fixture keeps may be declared after these.
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<Console> console;
};

}  // namespace kw::test
