// The game's own GameScene on a settings file of its own, driven through the console as the
// player's input would drive it.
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

class GameSceneTest : public ::testing::Test {
protected:
    // A fresh game on fresh settings, no scene loaded yet; a second call starts over.
    void openGame() {
        console.reset();
        runtime.reset();
        std::filesystem::remove(settings);
        RuntimeOptions options;
        options.contentDir = KW_TEST_CONTENT_DIR;
        options.settingsFile = settings;
        runtime = std::make_unique<GameRuntime>(options);
        console = std::make_unique<Console>(*runtime);
    }
    // A fresh game resting in the match setup of GameScene.
    void openGameScene() {
        openGame();
        ASSERT_EQ(run("scene GameScene"), ok());
    }
    void TearDown() override {
        console.reset();
        runtime.reset();
        std::filesystem::remove(settings);
    }

    static Json ok() { return Json{{"ok", true}}; }
    Json run(const std::string& line) { return console->execute(line); }
    Engine& engine() { return runtime->engine(); }
    // The object at `path` (inactive ones too), or none.
    GameObject* find(const std::string& path) { return engine().findAny(path); }
    // The object at `path`; a missing one fails the test instead of crashing the run.
    GameObject& object(const std::string& path) {
        if (GameObject* o = find(path))
            return *o;
        throw std::runtime_error("no object " + path);
    }

    std::filesystem::path settings =
        std::filesystem::temp_directory_path() / fmt::format("kw-game-scene-{}.json", ::getpid());
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<Console> console;
};

}  // namespace kw::test
