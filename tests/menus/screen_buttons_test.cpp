// The match camera's screens and the buttons each one shows: swiping to a screen shows exactly
// its own buttons and hides every other screen's, on the game's own GameScene.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "match/game_flow_script.h"
#include "tests/menus/game_scene_fixture.h"

namespace kw {
namespace {

enum class Screen { Build, Worker, King, Multiplayer };

struct Panel {
    const char* path;
    Screen screen;
};

// One widget per panel that the screen change shows or hides.
const Panel kPanels[] = {
    {"/Main UI/Build Overlay/Cards", Screen::Build},
    {"/Main UI/NextWaveInfoBtn/Face", Screen::Build},
    {"/Main UI/WorkerPanel/BuyWorkerBtn", Screen::Worker},
    {"/Main UI/WorkerPanel/UpgradeWorkersBtn", Screen::Worker},
    {"/Main UI/SendOverlay/SendPanel/Cards", Screen::Worker},
    {"/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons", Screen::King},
    {"/Main UI/NoMultiplayerWindow", Screen::Multiplayer},
};

class ScreenButtonsTest : public test::GameSceneTest {
protected:
    void SetUp() override { openGameScene(); }
    GameFlowScript& flow() { return *object("/GameFlow").getComponent<GameFlowScript>(); }
    glm::vec3 cameraPosition() { return object("/Main Camera").transform().position(); }

    void startMatch() {
        ASSERT_EQ(run("call TeamChanger.ChangeTeam.changeToHuman"), ok());
        ASSERT_EQ(run("call StartGameMenu.StartSettingsScript.StartGame"), ok());
        ASSERT_EQ(run("advance 1.5"), ok());
    }
    // A real stroke through the pointer, then time for the camera to arrive.
    void swipe(const char* direction) {
        ASSERT_EQ(run(fmt::format("swipe {}", direction)), ok());
        ASSERT_EQ(run("advance 1.6"), ok());
    }
    void expectOnly(Screen screen, const std::string& where) {
        for (const Panel& p : kPanels) {
            GameObject* o = find(p.path);
            ASSERT_NE(o, nullptr) << p.path;
            EXPECT_EQ(o->activeInHierarchy(), p.screen == screen) << where << ": " << p.path;
        }
    }
};

TEST_F(ScreenButtonsTest, WhileTheSetupIsOpenNoScreenButtonShows) {
    ASSERT_EQ(run("advance 1"), ok());
    for (const Panel& p : kPanels) {
        if (p.screen == Screen::Multiplayer)
            continue;  // its window is the multiplayer screen's own, shown or not by it alone
        EXPECT_FALSE(object(p.path).activeInHierarchy()) << p.path;
    }
}

TEST_F(ScreenButtonsTest, SwipingToEachScreenShowsExactlyThatScreensButtons) {
    startMatch();
    ASSERT_EQ(cameraPosition(), flow().buildCameraPos);
    expectOnly(Screen::Build, "build screen at the start");

    struct Case {
        const char* there;
        const char* back;
        Screen screen;
        glm::vec3 GameFlowScript::*position;
    };
    const Case cases[] = {
        {"right", "left", Screen::Worker, &GameFlowScript::workerCameraPos},
        {"up", "down", Screen::King, &GameFlowScript::kingCameraPos},
        {"left", "right", Screen::Multiplayer, &GameFlowScript::multiplayerPos},
    };
    for (const Case& c : cases) {
        const std::string name = fmt::format("swipe {}", c.there);
        swipe(c.there);
        ASSERT_EQ(cameraPosition(), flow().*c.position) << name;
        expectOnly(c.screen, name);
        swipe(c.back);
        ASSERT_EQ(cameraPosition(), flow().buildCameraPos) << name << " and back";
        expectOnly(Screen::Build, name + " and back");
    }
}

}  // namespace
}  // namespace kw
