// The in-match menu behind the resource panel's settings button: the single-player menu pauses
// the game, the online one does not; team page, music switch, confirmations, the back key,
// surrender, and the ways back to the start scene.
#include "tests/match/shop_fixture.h"

#include "menus/menu_button_actions.h"
#include "platform/backend/fake_backend.h"
#include "platform/settings/settings_store.h"

namespace kw::test {
namespace {

// Drives the menus of a match by tapping widgets at fixed scene paths and pressing Escape, then
// reads back which objects are active, the clock's time scale, the bank, the settings and the
// requests sent to a fake backend. Most tests call startMatch or startOnline first, because the
// settings button opens a different menu for each. The time scale is the main evidence: 0 while
// the single-player menu or the end window holds the match, 1 while it runs. Tests that leave or
// reload the scene step the engine before they look at the new one.
constexpr const char* kSettings = "/Main UI/ResourcePanel/SettingsButton";
constexpr const char* kMenu = "/Main UI/InGameMenu";
constexpr const char* kMain = "/Main UI/InGameMenu/InGameMainMenu";
constexpr const char* kTeams = "/Main UI/InGameMenu/TeamSelectMenu";
constexpr const char* kOnline = "/Main UI/MultiplayerInGameMenu";
constexpr const char* kOnlineMain = "/Main UI/MultiplayerInGameMenu/InGameMultiplayerMainMenu";
constexpr const char* kBackdrop = "/Main UI/DisableAllMenusButton";
constexpr const char* kConfirm = "/Main UI/ConfirmWindowSinglePlayer";
constexpr const char* kConfirmOnline = "/Main UI/ConfirmWindowMultiPlayer";
constexpr const char* kConfirmRestart = "/Main UI/ConfirmWindowRestart";

class InMatchMenuTest : public ShopTest {
protected:
    // Reads the object's own flag, so a page and the menu that holds it are checked separately.
    bool shown(const char* path) { return object(path).activeSelf(); }
    void backKey() { ASSERT_EQ(run("key Escape"), (Json{{"ok", true}})); }
    float timeScale() { return engine().clock().timeScale; }
    // Joins a page and a button into one path: kMain with "Continue" gives "/Main
    // UI/InGameMenu/InGameMainMenu/Continue".
    std::string in(const char* page, const char* button) {
        return fmt::format("{}/{}", page, button);
    }
    // The online flag and the ready mark are set before startMatch, so the match begins as an
    // online one and the settings button opens kOnline instead of kMenu.
    void startOnline() {
        network().multiplayer = true;
        gatherer().Ready(true);
        startMatch();
    }
};

TEST_F(InMatchMenuTest, TheSinglePlayerMenuPausesTheMatchUntilItCloses) {
    startMatch();
    engine().advance(1);
    // Each way of closing the menu lets time run again.
    for (const char* closer : {"continue", "backdrop", "back key", "settings button"}) {
        SCOPED_TRACE(closer);
        // The same button opens the menu in each round and closes it in the last one, so it has to
        // work as a toggle.
        tap(kSettings);
        EXPECT_TRUE(shown(kMenu));
        EXPECT_TRUE(shown(kMain));
        EXPECT_TRUE(shown(kBackdrop));
        EXPECT_EQ(timeScale(), 0.0f);
        // Both values are kept before two seconds are advanced, so equality afterwards proves that
        // neither timer moved.
        const float countdown = flow().buildingTime;
        const float clock = flow().gameTime;
        engine().advance(2);
        EXPECT_EQ(flow().buildingTime, countdown) << "the build countdown stands still";
        EXPECT_EQ(flow().gameTime, clock);
        const std::string what = closer;
        if (what == "continue")
            tap(in(kMain, "Continue"));
        else if (what == "backdrop")  // beside the menu's panel
            EXPECT_EQ(run("tap 150 600"), (Json{{"ok", true}}));
        else if (what == "back key")
            backKey();
        else
            tap(kSettings);
        EXPECT_FALSE(shown(kMenu));
        EXPECT_FALSE(shown(kBackdrop));
        EXPECT_EQ(timeScale(), 1.0f);
        engine().advance(0.5);
        // The build time counts down, so a smaller value shows that the match is running again.
        EXPECT_LT(flow().buildingTime, countdown);
    }
}

// One press closes one layer, the topmost first: a confirmation, then the team page back to the
// main page, then the menu itself. Time resumes with the last of these.
TEST_F(InMatchMenuTest, TheBackKeyStepsOutOfConfirmationTeamPageAndMenuInTurn) {
    startMatch();
    tap(kSettings);
    tap(in(kMain, "ChangeTeam"));
    EXPECT_TRUE(shown(kTeams));
    EXPECT_FALSE(shown(kMain));
    EXPECT_EQ(timeScale(), 0.0f) << "the team page pauses too";
    backKey();
    EXPECT_FALSE(shown(kTeams));
    EXPECT_TRUE(shown(kMain));
    tap(in(kMain, "MainMenu"));
    EXPECT_TRUE(shown(kConfirm));
    backKey();
    EXPECT_FALSE(shown(kConfirm)) << "the confirmation closes first";
    EXPECT_TRUE(shown(kMain));
    // The confirmation is opened a second time to show that its No button closes it just as the
    // back key did, with the menu left open.
    tap(in(kMain, "MainMenu"));
    tap(std::string(kConfirm) + "/No");
    EXPECT_FALSE(shown(kConfirm));
    EXPECT_TRUE(shown(kMenu));
    backKey();
    EXPECT_FALSE(shown(kMenu));
    EXPECT_EQ(timeScale(), 1.0f);
    // A further press must not bring the menu back up.
    backKey();
    EXPECT_FALSE(shown(kMenu)) << "nothing left to close";
}

TEST_F(InMatchMenuTest, TheTeamPageChangesAnOwnedTeamAndClosesTheMenu) {
    // Stored before the match is set up; the Undead team gets no such entry and serves as the
    // locked case.
    engine().settings().setInt("OrcOwned", 1);
    tap("/Main UI/StartGameMenu/DifficultyChooser/Normal");
    tap("/Main UI/StartGameMenu/TeamChooser/Humans");
    ASSERT_EQ(flow().currentTeam, "Human");
    // With mining stopped, a change in ore can come from the team change alone, so exact amounts
    // can be compared.
    stopMining();
    setOre(250);
    tap(kSettings);
    tap(in(kMain, "ChangeTeam"));
    EXPECT_FALSE(button(in(kTeams, "UndeadSingle")).interactable) << "not owned";
    // The greyed button still answers a tap: it explains the lock, takes no ore and leaves the
    // team page open.
    tap(in(kTeams, "UndeadSingle"));
    EXPECT_EQ(flow().currentTeam, "Human");
    EXPECT_EQ(message(), "The Undead team is locked: unlock it in the store");
    EXPECT_EQ(bank().wood, 250);
    EXPECT_TRUE(shown(kTeams));
    tap(in(kTeams, "OrcsSingle"));
    EXPECT_EQ(flow().currentTeam, "Orc");
    // The change costs 200 ore, so 250 becomes 50.
    EXPECT_EQ(bank().wood, 50);
    EXPECT_EQ(message(), "Changed team to Orcs and paid 200 ore");
    EXPECT_FALSE(shown(kMenu));
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(InMatchMenuTest, WhileTheSetupMenuIsUpTheBackKeyClosesOnlyConfirmationsAndTeamPages) {
    // No match is started here, so the setup menu is still up. The windows are therefore opened
    // directly, through the component and setActive, and not by tapping.
    MenuButtonActions& menu = *object(kSettings).getComponent<MenuButtonActions>();
    menu.OpenConfirmWindow();
    object(kMenu).setActive(true);
    object(kTeams).setActive(true);
    backKey();
    EXPECT_FALSE(shown(kConfirm));
    EXPECT_TRUE(shown(kTeams));
    backKey();
    EXPECT_FALSE(shown(kTeams));
    EXPECT_TRUE(shown(kMain));
    backKey();
    EXPECT_TRUE(shown(kMenu)) << "the menus stay while the setup is up";
}

TEST_F(InMatchMenuTest, WithTheEndWindowUpTheMenuNeitherOpensNorResumesTime) {
    startMatch();
    // The huge damage ends the match, and the step after it lets the end window appear.
    king().OnDamage(DamageType::Chaos, 1e9f, nullptr);
    engine().step();
    ASSERT_TRUE(shown("/Main UI/GameOverSinglePlayer"));
    tap(kSettings);
    EXPECT_FALSE(shown(kMenu));
    // The end window holds time at 0. Opening or closing the menu must not set it back to 1.
    EXPECT_EQ(timeScale(), 0.0f);
    backKey();
    EXPECT_EQ(timeScale(), 0.0f) << "the back key does not resume an ended match";
    EXPECT_TRUE(shown("/Main UI/GameOverSinglePlayer"));
}

TEST_F(InMatchMenuTest, TheMusicSwitchStoresTheSettingAndTogglesTheMusic) {
    startMatch();
    tap(kSettings);
    const std::string on = in(kMain, "Music/MusicOn");
    const std::string off = in(kMain, "Music/MusicOff");
    // Going on, off and on again covers both directions of the switch. The button for the current
    // state is the one that is greyed out.
    for (bool music : {true, false, true}) {
        SCOPED_TRACE(music);
        tap(music ? on : off);
        EXPECT_EQ(engine().settings().getInt("Music"), music ? 1 : 0);
        EXPECT_EQ(button(on).interactable, !music);
        EXPECT_EQ(button(off).interactable, music);
        // The online menu has its own pair of buttons, which must follow although the
        // single-player pair was tapped.
        EXPECT_EQ(button(in(kOnlineMain, "Music/MusicOff")).interactable, music);
        for (GameObject* source : engine().findAllWithTag("Music"))
            EXPECT_EQ(source->getComponent("AudioSource")->enabled(), music);
    }
}

TEST_F(InMatchMenuTest, OnlineTheMenuKeepsTimeRunningAndSurrenderNeedsAConfirmation) {
    startOnline();
    tap(kSettings);
    EXPECT_TRUE(shown(kOnline));
    EXPECT_TRUE(shown(kOnlineMain));
    EXPECT_FALSE(shown(kMenu));
    EXPECT_EQ(timeScale(), 1.0f) << "an online match never pauses";
    tap(in(kOnlineMain, "Surrender"));
    EXPECT_TRUE(shown(kConfirmOnline));
    // Opening the question must not surrender yet, and neither must leaving it with the back key;
    // the flag changes after Yes.
    EXPECT_FALSE(gatherer().surrendered);
    backKey();
    EXPECT_FALSE(shown(kConfirmOnline));
    EXPECT_FALSE(gatherer().surrendered);
    tap(in(kOnlineMain, "Surrender"));
    tap(std::string(kConfirmOnline) + "/Yes");
    EXPECT_TRUE(gatherer().surrendered);
    EXPECT_FALSE(shown(kConfirmOnline));
}

TEST_F(InMatchMenuTest, RestartAsksFirstThenReloadsTheMatchWhichWaitsFrozenForItsSetup) {
    startMatch();
    tap(kSettings);
    // Cancelled by its own button and by the back key, the restart leaves the match as it is.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "cancel");
        tap(in(kMain, "Restart"));
        // Gives a scene reload the chance to happen, so the checks below would catch a restart
        // that did not wait for the answer.
        engine().step();
        ASSERT_TRUE(shown(kConfirmRestart));
        EXPECT_EQ(engine().activeScene().name(), "GameScene");
        // The setup menu is gone from a match under way and present in a freshly loaded scene,
        // which makes it the sign of a restart.
        EXPECT_EQ(object("/Main UI").findChild("StartGameMenu"), nullptr) << "not restarted";
        if (byBackKey)
            backKey();
        else
            tap(in(kConfirmRestart, "No"));
        EXPECT_FALSE(shown(kConfirmRestart));
        EXPECT_TRUE(shown(kMenu)) << "the menu stays under the question";
        // A running match has one worker and a reloaded scene has none until its setup is done, so
        // 1 means the old match is still there.
        EXPECT_EQ(bank().workers, 1);
    }
    tap(in(kMain, "Restart"));
    tap(in(kConfirmRestart, "Yes"));
    engine().step();
    ASSERT_EQ(engine().activeScene().name(), "GameScene");
    ASSERT_NE(object("/Main UI").findChild("StartGameMenu"), nullptr) << "a fresh setup";
    EXPECT_EQ(bank().workers, 0);
    // Time stays at 0 until both the difficulty and the team have been chosen.
    EXPECT_EQ(timeScale(), 0.0f);
    tap("/Main UI/StartGameMenu/DifficultyChooser/Normal");
    tap("/Main UI/StartGameMenu/TeamChooser/Humans");
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(bank().workers, 1);
}

TEST_F(InMatchMenuTest, TheEndWindowLeadsToANewMatchOrToTheStartScene) {
    const struct {
        const char* button;
        const char* scene;
    } cases[] = {{"PlayAgain", "GameScene"}, {"MainMenu", "StartScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case leaves the ended match by a different button, so each needs a game of its own.
        open();
        startMatch();
        king().OnDamage(DamageType::Chaos, 1e9f, nullptr);
        engine().step();
        // The address is kept before leaving, so the comparison after the scene change shows that
        // the same object survived and not a new one of that name.
        const GameObject* manager = &object("NetworkManager");
        tap(std::string("/Main UI/GameOverSinglePlayer/") + c.button);
        engine().step(2);
        EXPECT_EQ(engine().activeScene().name(), c.scene);
        // Only leaving through the in-match menu drops the online state.
        EXPECT_EQ(engine().findAny("NetworkManager"), manager);
    }
}

TEST_F(InMatchMenuTest, LeavingForTheMainMenuDropsTheNetworkManagerAndCancelsAnOnlineSearch) {
    const struct {
        bool online;
        float difficulty;
        const char* shortCode;
    } cases[] = {{false, 1.0f, nullptr},
                 {true, 1.0f, "normalmatch"},
                 {true, 1.2f, "hardmatch"},
                 {true, 1.4f, "impossiblematch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortCode ? c.shortCode : "single-player");
        open();
        // Created anew in each round, so its record of sent requests starts empty and the count
        // below belongs to this case.
        FakeBackend backend;
        network().backend = &backend;
        network().difficulty = c.difficulty;
        if (c.online)
            startOnline();
        else
            startMatch();
        // The online case calls the MainMenu operation directly, while the single-player case goes
        // through the menu and its confirmation.
        if (c.online) {
            EXPECT_EQ(run(fmt::format("call \"{}\".MenuButtonActions.MainMenu", kSettings)),
                      (Json{{"ok", true}}));
        } else {
            tap(kSettings);
            tap(in(kMain, "MainMenu"));
            tap(std::string(kConfirm) + "/Yes");
        }
        std::vector<FakeBackend::SentRequest> cancels = backend.sent("matchmaking");
        if (c.shortCode) {
            // One cancel is expected, naming the search of the chosen difficulty: 1.2 has to send
            // "hardmatch".
            ASSERT_EQ(cancels.size(), 1u);
            EXPECT_NE(cancels[0].jsonText.find(c.shortCode), std::string::npos)
                << cancels[0].jsonText;
        } else {
            EXPECT_TRUE(cancels.empty()) << "offline there is no search to cancel";
        }
        engine().step(2);
        EXPECT_EQ(engine().activeScene().name(), "StartScene");
        // Two outcomes pass: no manager at all, or one whose session is not multiplayer. A manager
        // without a NetworkScript fails.
        GameObject* manager = engine().findAny("NetworkManager");
        const NetworkScript* session = manager ? manager->getComponent<NetworkScript>() : nullptr;
        EXPECT_TRUE(manager == nullptr || (session != nullptr && !session->multiplayer))
            << "the start scene begins with a fresh session";
    }
}

}  // namespace
}  // namespace kw::test
