// The game's own GameScene on a settings file of its own, driven through the console as the
// player's input would drive it.
#pragma once

#include "tests/console_game.h"

namespace kw::test {

class GameSceneTest : public ConsoleGameTest {
protected:
    // No game until a test opens one.
    void SetUp() override {}

    // A fresh game on fresh settings, no scene loaded yet; a second call starts over.
    void openGame() {
        stopGame();
        std::filesystem::remove(settingsFile);
        startGame();
    }
    // A fresh game resting in the match setup of GameScene.
    void openGameScene() {
        openGame();
        ASSERT_EQ(run("scene GameScene"), ok());
    }

    using ConsoleGameTest::ok;
    static Json ok() { return Json{{"ok", true}}; }
};

}  // namespace kw::test
