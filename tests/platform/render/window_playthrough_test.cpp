// The core of a single-player match played in a real X window with the mouse alone: every click,
// drag and swipe goes through the window's event queue, from the main menu's offline start to
// leaving the match through the in-match menu. Needs an X server; ctest runs it under xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "match/game_flow_script.h"
#include "match/king_upgrades.h"
#include "match/legionnaire_list.h"
#include "match/resource_handler.h"
#include "tests/platform/render/window_fixture.h"
#include "units/base_behaviour.h"

namespace kw {
namespace {

class WindowPlaythroughTest : public test::WindowGameTest {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server: run this test under xvfb-run (ctest does when it is "
                            "installed)";
        openGame({960, 540});
    }

    // Runs frames until `done` holds, at most `limit`; false if it never did.
    template <typename Done>
    bool framesUntil(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame(i % 10 == 0);
        }
        return done();
    }

    // A missing object fails the test and ends it (gtest reports the exception) rather than
    // handing back a null reference.
    GameObject& object(const std::string& path) {
        GameObject* o = engine().findAny(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    // Where the object shows in the window, in window units with y down (as mouse events are).
    glm::ivec2 onWindow(const std::string& path) {
        std::optional<glm::vec2> canvas = runtime->screenPointOf(object(path));
        EXPECT_TRUE(canvas.has_value()) << path << " is not on the screen";
        const CanvasMapping m = window->pointerMapping();
        const glm::vec2 up = m.canvasToWindowBottomUp(canvas.value_or(glm::vec2(0)));
        return {static_cast<int>(up.x), static_cast<int>(m.window.y - up.y)};
    }
    void click(const std::string& path) {
        const glm::ivec2 at = onWindow(path);
        push(SDL_MOUSEBUTTONDOWN, at);
        frame(false);
        push(SDL_MOUSEBUTTONUP, at);
        frame(true);
    }
    // Swipes of a quarter of the window's height through its upper half, clear of the overlay.
    void swipe(glm::ivec2 along) {
        const glm::ivec2 centre{480, 200};
        stroke(centre - along / 2, centre + along / 2, 4);
        frames(80);
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
};

TEST_F(WindowPlaythroughTest, AMatchPlayedWithTheMouseFromTheMainMenuBackToIt) {
    auto load = engine().loadScene("StartScene");
    engine().step();
    ASSERT_FALSE(load->failed()) << load->error();
    frames(30);

    // Offline, then a single-player match: the match scene opens on its setup menu.
    click("/Main UI/StartGameMenu/MenuWindows/LoginMenu/OfflineButton");
    frames(10);
    ASSERT_TRUE(shown("/Main UI/StartGameMenu/Buttons/PlayButton")) << "offline, the menu opens";
    click("/Main UI/StartGameMenu/Buttons/PlayButton");
    frames(10);
    click("/Main UI/StartGameMenu/MenuWindows/PlayGameMenu/SinglePlayerButton");
    ASSERT_TRUE(framesUntil([&] { return engine().find("GameFlow") != nullptr; }, 600))
        << "the match scene never opened";
    frames(10);
    GameFlowScript& flow = *engine().find("GameFlow")->getComponent<GameFlowScript>();
    ResourceHandler& bank = *object("/Main UI/ResourcePanel").getComponent<ResourceHandler>();
    auto& overlay = *object("/Main UI/Build Overlay").getComponent<LegionnaireList>();
    ASSERT_TRUE(shown("/Main UI/StartGameMenu/DifficultyChooser"));

    click("/Main UI/StartGameMenu/DifficultyChooser/Hard");
    frames(5);
    EXPECT_FLOAT_EQ(flow.Difficulty(), 1.2f);
    ASSERT_TRUE(shown("/Main UI/StartGameMenu/TeamChooser"));
    click("/Main UI/StartGameMenu/TeamChooser/Humans");
    frames(60);
    EXPECT_EQ(flow.currentTeam, "Human");
    EXPECT_EQ(engine().findAny("/Main UI/StartGameMenu"), nullptr) << "the setup menu is gone";
    EXPECT_EQ(engine().clock().timeScale, 1.0f);
    ASSERT_EQ(overlay.ActiveTeamList.size(), 6u);

    // A card dragged onto a slot buys its unit at the card's price.
    const GameObject* bought = overlay.ActiveTeamList[0].get();
    ASSERT_NE(bought, nullptr);
    const int price = bought->getComponent<BaseBehaviour>()->Price();
    const int gold = bank.gold;
    ASSERT_GE(gold, price);
    stroke(onWindow("/Main UI/Build Overlay/Cards/Fronts/0/Card"), onWindow("/BuildGrid/Slot3"), 8);
    frames(5);
    EXPECT_EQ(bank.gold, gold - price);
    GameObject& slot = object("/BuildGrid/Slot3");
    ASSERT_EQ(slot.childCount(), 1);
    EXPECT_EQ(slot.child(0)->name(), bought->name());
    EXPECT_EQ(slot.child(0)->transform().position(), slot.transform().position());

    // A swipe down offers the start-the-wave-now button; its click starts wave 1.
    ASSERT_FALSE(flow.waveActive);
    swipe({0, 135});
    click("/Main UI/NextWaveBtn");
    frames(5);
    EXPECT_TRUE(flow.waveActive);
    EXPECT_EQ(flow.WaveNumber(), 1);

    // Up to the King: a hit-point upgrade for 50 ore raises the income by 3.
    swipe({0, -135});
    ASSERT_EQ(object("/Main Camera").transform().position(), flow.kingCameraPos);
    const int ore = bank.wood;
    const int income = bank.income;
    BaseBehaviour& king = *object("/King").getComponent<BaseBehaviour>();
    const float maxHitpoint = king.MaxHitpoint();
    ASSERT_GE(ore, 50);
    click("/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons/HitpointsBtn");
    frames(3);
    EXPECT_EQ(bank.wood, ore - 50);
    EXPECT_EQ(bank.income, income + 3);
    EXPECT_FLOAT_EQ(
        king.MaxHitpoint(),
        maxHitpoint + object("KingOverlay").getComponent<KingUpgrades>()->hitpointsIncrease);

    // The menu pauses the match; "Main menu" asks first, and leaving opens the start scene.
    click("/Main UI/ResourcePanel/SettingsButton");
    frames(3);
    EXPECT_TRUE(shown("/Main UI/InGameMenu/InGameMainMenu"));
    EXPECT_EQ(engine().clock().timeScale, 0.0f);
    const float paused = flow.gameTime;
    frames(30);
    EXPECT_EQ(flow.gameTime, paused) << "no game time passes behind the menu";
    click("/Main UI/InGameMenu/InGameMainMenu/MainMenu");
    frames(3);
    ASSERT_TRUE(shown("/Main UI/ConfirmWindowSinglePlayer"));
    click("/Main UI/ConfirmWindowSinglePlayer/Yes");
    ASSERT_TRUE(framesUntil([&] { return engine().find("GameFlow") == nullptr; }, 300))
        << "the match never closed";
    frames(10);
    EXPECT_TRUE(shown("/Main UI/StartGameMenu")) << "back on the main menu";
}

}  // namespace
}  // namespace kw
