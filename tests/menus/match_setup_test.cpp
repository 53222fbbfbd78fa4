// The setup menu over the idle lane: difficulty and team chosen by taps, teams locked unless
// owned, the music setting applied, and the online welcome that holds game time.
#include "tests/match/shop_fixture.h"

#include "menus/start_settings_script.h"
#include "menus/transition_handler.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_rect.h"

namespace kw::test {
namespace {

// Plays the setup menu through taps, keys and console calls, and reads the result from the match
// flow, the bank, the clock and the menu's own objects. A normal run goes from the difficulty
// chooser to the team chooser, and the team tap starts the match and removes the menu. Tests that
// try several cases call open() for each one, since a case leaves the menu, the scene or the store
// changed. Stored settings and the network object's fields are the inputs that reach the scene
// from outside.
constexpr const char* kSetup = "/Main UI/StartGameMenu";

class MatchSetupTest : public ShopTest {
protected:
    // Searches from "Main UI" and gives null once the menu is gone, so a test can check for its
    // absence.
    GameObject* setupMenu() { return object("/Main UI").findChild("StartGameMenu"); }
    // Builds a full path: chooser("Hard") gives "/Main UI/StartGameMenu/DifficultyChooser/Hard".
    std::string chooser(const char* button) {
        return fmt::format("{}/DifficultyChooser/{}", kSetup, button);
    }
    std::string team(const char* button) {
        return fmt::format("{}/TeamChooser/{}", kSetup, button);
    }
    SettingsStore& store() { return engine().settings(); }
};

TEST_F(MatchSetupTest, DifficultyThenTeamStartTheMatchAndRemoveTheMenu) {
    const struct {
        const char* button;
        float difficulty;
    } cases[] = {{"Normal", 1.0f}, {"Hard", 1.2f}, {"Impossible", 1.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        open();
        // Kept across the taps: the start removes the menu but not the camera, so the same
        // component is read again afterwards.
        auto* swipes = object("/Main Camera").getComponent<TransitionHandler>();
        EXPECT_FALSE(swipes->enabled()) << "no swipes under the menu";
        EXPECT_TRUE(object(chooser("Normal")).activeInHierarchy());
        EXPECT_FALSE(object(team("Humans")).activeInHierarchy());
        tap(chooser(c.button));
        EXPECT_EQ(flow().Difficulty(), c.difficulty);
        EXPECT_FALSE(object(chooser("Normal")).activeInHierarchy());
        EXPECT_TRUE(object(team("Humans")).activeInHierarchy());
        // The worker count serves as the sign of a start: 0 while a chooser is up, 1 after the
        // team tap.
        EXPECT_EQ(bank().workers, 0) << "the match has not started";
        tap(team("Humans"));
        EXPECT_EQ(setupMenu(), nullptr) << "Main UI has no setup menu any more";
        EXPECT_EQ(flow().currentTeam, "Human");
        EXPECT_EQ(bank().workers, 1) << "the first start gave the free worker";
        EXPECT_TRUE(swipes->enabled());
        EXPECT_EQ(engine().clock().timeScale, 1.0f);
        engine().advance(0.5);
        EXPECT_TRUE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    }
}

// Back on the team chooser returns to the difficulty chooser, Back there to the main menu: by
// the button on the screen or by the back key.
TEST_F(MatchSetupTest, BackLeadsToTheDifficultyChooserAndFromThereToTheMainMenu) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "Back button");
        open();
        // An ASSERT in here leaves only the lambda, so the checks after the call still run. With
        // the key, the button path goes unused: Escape alone has to act on whichever chooser is
        // showing.
        auto back = [&](const std::string& button) {
            if (byKey) {
                ASSERT_EQ(run("key Escape"), (Json{{"ok", true}}));
            } else {
                ASSERT_TRUE(object(button).activeInHierarchy()) << button;
                tap(button);
            }
        };
        tap(chooser("Normal"));
        ASSERT_TRUE(object(team("Humans")).activeInHierarchy());
        back(team("Back"));
        EXPECT_FALSE(object(team("Humans")).activeInHierarchy());
        EXPECT_TRUE(object(chooser("Normal")).activeInHierarchy());
        EXPECT_EQ(engine().activeScene().name(), "GameScene");
        back(chooser("Back"));
        // The change of chooser shows right after the input, while the change of scene is read
        // only after two more frames.
        engine().step(2);
        EXPECT_EQ(engine().activeScene().name(), "StartScene");
    }
}

TEST_F(MatchSetupTest, AMatchStartedWithoutItsSetupLeavesNoMenuOverTheLane) {
    // Skips both choosers, so the start itself has to remove the menu, and does so before another
    // frame runs.
    EXPECT_EQ(run("call GameFlow.GameFlowScript.StartFirstStart"), (Json{{"ok", true}}));
    EXPECT_EQ(setupMenu(), nullptr);
    engine().step();
    EXPECT_TRUE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    // The lane's own controls take taps again.
    EXPECT_EQ(run("advance 2"), (Json{{"ok", true}}));
    EXPECT_EQ(run("swipe down"), (Json{{"ok", true}}));  // offers the start-the-wave-now button
    EXPECT_EQ(run("advance 0.5"), (Json{{"ok", true}}));
    tap("/Main UI/NextWaveBtn");
    EXPECT_TRUE(flow().waveActive);
}

TEST_F(MatchSetupTest, ADifficultyBindingOfAnotherValuePlaysNormal) {
    // The values rule out rounding and clamping: 1.3 lies between Hard (1.2) and Impossible (1.4),
    // and 2 lies above them all, yet each gives 1.0.
    for (const char* value : {"1.3", "0", "2"}) {
        open();
        EXPECT_EQ(run(fmt::format("call {}.StartSettingsScript.SetDifficulty [{}]", kSetup, value)),
                  (Json{{"ok", true}}));
        EXPECT_EQ(flow().Difficulty(), 1.0f) << value;
        EXPECT_TRUE(object(team("Humans")).activeInHierarchy());
    }
}

TEST_F(MatchSetupTest, OnlyTeamsWhoseOwnedKeyHoldsOneAreUnlocked) {
    struct Team {
        const char* button;
        const char* key;
        const char* inMatch;
    };
    // The order matters: values[i] in each row below belongs to teams[i].
    const Team teams[] = {{"Orcs", "OrcOwned", "OrcsSingle"},
                          {"Nature", "NatureOwned", "NatureSingle"},
                          {"Undead", "UndeadOwned", "UndeadSingle"},
                          {"Prophet", "ProphetOwned", "ProphetSingle"},
                          {"Random", "RandomOwned", "RandomSingle"}};
    // In the middle row Orcs and Random hold 1 and are unlocked, while Nature with 2, Undead with
    // -1 and Prophet with 0 stay locked. Only exactly 1 counts, not any non-zero value.
    const std::vector<std::vector<int>> owned = {
        {0, 0, 0, 0, 0}, {1, 2, -1, 0, 1}, {1, 1, 1, 1, 1}};
    for (const std::vector<int>& values : owned) {
        SCOPED_TRACE(::testing::PrintToString(values));
        open();
        // Drops the keys of the previous row. As the loop below skips zeros, a 0 in the table
        // stands for a key that is absent, not one stored as 0.
        store().deleteAll();
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != 0)
                store().setInt(teams[i].key, values[i]);
        // The keys were written after open(), so the locks checked below must reflect the store as
        // it is now, not as it was when the scene opened.
        tap(chooser("Normal"));
        EXPECT_TRUE(button(team("Humans")).interactable) << "Humans are always playable";
        for (size_t i = 0; i < values.size(); ++i) {
            const bool unlocked = values[i] == 1;
            EXPECT_EQ(button(team(teams[i].button)).interactable, unlocked) << teams[i].button;
            EXPECT_EQ(object(team(teams[i].button) + "/Lock").activeSelf(), !unlocked);
            // The lock says how to unlock the team, inside the button.
            const std::string hint = team(teams[i].button) + "/Lock/Hint";
            // The hint is checked through the hierarchy because it is shown and hidden by its
            // parent, the lock.
            EXPECT_EQ(object(hint).activeInHierarchy(), !unlocked);
            EXPECT_EQ(object(hint).getComponent<Text>()->text, "Unlock in the store");
            EXPECT_TRUE(screenRectOf(object(team(teams[i].button)))
                            .contains(screenRectOf(object(hint)).center()));
            EXPECT_EQ(button(std::string("/Main UI/InGameMenu/TeamSelectMenu/") + teams[i].inMatch)
                          .interactable,
                      unlocked)
                << "the in-match team page follows the same locks";
            EXPECT_EQ(object(std::string("/Main UI/InGameMenu/TeamSelectMenu/") + teams[i].inMatch +
                             "/Lock")
                          .activeSelf(),
                      !unlocked)
                << "with its lock and hint";
        }
        // A locked team cannot be tapped into a match.
        const size_t locked = static_cast<size_t>(
            std::find_if(values.begin(), values.end(), [](int v) { return v != 1; }) -
            values.begin());
        // The first row gives 0 (Orcs) and the second 1 (Nature, holding 2). In the last row
        // nothing is locked, so the index equals the size, 5, and must not be used.
        if (locked < values.size()) {
            tap(team(teams[locked].button));
            EXPECT_NE(setupMenu(), nullptr) << teams[locked].button;
            EXPECT_EQ(bank().workers, 0);
        }
    }
}

TEST_F(MatchSetupTest, StoredMusicSettingSwitchesTheMatchMusicFromTheStart) {
    for (int music : {0, 1}) {
        SCOPED_TRACE(music);
        // Written before open(), so the scene has to pick the setting up by itself while it
        // starts.
        store().setInt("Music", music);
        open();
        std::vector<GameObject*> sources = engine().findAllWithTag("Music");
        ASSERT_FALSE(sources.empty()) << "the match scene has its music";
        for (GameObject* source : sources) {
            Component* audio = source->getComponent("AudioSource");
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->enabled(), music == 1);
        }
        EXPECT_EQ(store().getInt("Music"), music) << "the setting itself is kept";
    }
}

TEST_F(MatchSetupTest, OnlineTheWelcomeNamesBothPlayersHoldsGameTimeThenOpensTheTeams) {
    const struct {
        float difficulty;
        const char* text;
        glm::vec4 color;
    } cases[] = {{1.0f, "Normal Difficulty", {0, 1, 0, 1}},
                 {1.2f, "Hard Difficulty", {1, 0.92f, 0.016f, 1}},
                 {1.4f, "Impossible Difficulty", {1, 0, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        open();
        // "NetworkManager" outlives scene loads; the match scene opens on an online match.
        network().multiplayer = true;
        network().difficulty = c.difficulty;
        network().playerName = "Ann";
        network().opponentName = "Bob";
        // Loads the scene again after open(), so that its start sees the network fields just set.
        ASSERT_EQ(run("scene GameScene"), (Json{{"ok", true}}));
        const std::string welcome = std::string(kSetup) + "/WelcomeWindow";
        EXPECT_TRUE(object(welcome).activeSelf());
        EXPECT_FALSE(object(chooser("Normal")).activeInHierarchy())
            << "the difficulty chooser does not show through the welcome";
        EXPECT_EQ(textOf(welcome + "/Player"), "Ann");
        EXPECT_EQ(textOf(welcome + "/Opponent"), "Bob");
        EXPECT_EQ(textOf(welcome + "/Difficulty"), c.text);
        EXPECT_EQ(object(welcome + "/Difficulty").getComponent<Text>()->color, c.color);
        // With the time scale at 0 the welcome cannot be timed by game time; it has to count real
        // time.
        EXPECT_EQ(engine().clock().timeScale, 0.0f);
        const double gameTime = engine().clock().time;
        // The two advances stand on either side of the 3.5 s limit: 3.3 s is still short of it,
        // and 3.3 + 0.3 = 3.6 s is past it.
        engine().advance(3.3);
        EXPECT_TRUE(object(welcome).activeSelf()) << "3.5 s of real time";
        EXPECT_EQ(engine().clock().time, gameTime) << "no game time passes during the welcome";
        engine().advance(0.3);
        EXPECT_FALSE(object(welcome).activeSelf());
        EXPECT_FALSE(object(chooser("Normal")).activeInHierarchy())
            << "online there is no difficulty to choose";
        EXPECT_TRUE(object(team("Humans")).activeInHierarchy());
        // No difficulty was tapped here, so the value must have come from the network object.
        EXPECT_EQ(flow().Difficulty(), c.difficulty);
        // The object survives the next scene load, so a flag left on would make the next open()
        // start as an online match.
        network().multiplayer = false;
    }
}

}  // namespace
}  // namespace kw::test
