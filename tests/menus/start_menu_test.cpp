// The main menu on the game's own StartScene: start-up, the sound settings, the back key, the
// offline mode, the scene changes, and login and registration against a stand-in back-end.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "online/account_details.h"
#include "online/version_check.h"
#include "platform/audio/audio_source.h"
#include "platform/core/version.h"
#include "platform/ui/image.h"
#include "platform/ui/widget_rect.h"
#include "tests/menus/start_menu_fixture.h"
#include "tests/screen_rects.h"

namespace kw::test {
namespace {

// Tagged objects without an AudioSource are skipped. When nothing carries the tag the list is
// empty, and a loop of checks over it passes without checking anything; a test that depends on
// there being a source must assert the size first, as the settings-button test does.
std::vector<AudioSource*> sourcesTagged(Engine& engine, const char* tag) {
    std::vector<AudioSource*> out;
    for (GameObject* o : engine.findAllWithTag(tag))
        if (auto* s = o->getComponent<AudioSource>())
            out.push_back(s);
    return out;
}

// Counts only the roots of the persistent scene. An object of the same name in the active scene,
// or nested below another root, does not add to the number, so 1 means exactly one object of that
// name is kept at the top across scene changes.
int persistentNamed(Engine& engine, const std::string& name) {
    int n = 0;
    for (GameObject* root : engine.persistentScene().roots())
        n += root->name() == name ? 1 : 0;
    return n;
}

// ---- start-up ---------------------------------------------------------------------------------

TEST_F(StartMenuTest, StartUpMakesThePersistentObjectsOnceAndShowsOnlyTheLoginWindow) {
    open();
    EXPECT_EQ(persistentNamed(engine(), "NetworkManager"), 1);
    EXPECT_EQ(persistentNamed(engine(), "AccountDetails"), 1);
    EXPECT_NE(ui().network.get(), nullptr);
    EXPECT_NE(ui().accountDetails.get(), nullptr);
    EXPECT_TRUE(ui().offline);
    EXPECT_TRUE(shown("LoginMenu"));
    // shown() reads the object's own active flag, not that of its parents. A name that is not in
    // the scene throws in window(), so a renamed window ends the test here instead of passing as
    // hidden.
    for (const char* hidden :
         {"ReturnButton", "Buttons", "SettingsMenu", "CreditsMenu", "CreateAccount",
          "CreditsButton", "PlayGameMenu", "HelpMenu", "StoreMenu", "FailWindow", "MultiplayerMenu",
          "FriendsWindow", "DataPolicyWindow", "ContactWindow", "TeamMenu", "TeamInspector"})
        EXPECT_FALSE(shown(hidden)) << hidden;

    // A second visit finds the objects of the first instead of making more, and runs again
    // whatever a paused match left behind.
    ui().network->multiplayer = true;
    engine().clock().timeScale = 0;
    // ui() and window() look the menu up anew at each call, so the checks after this line read the
    // freshly loaded scene. A reference taken from ui() before it would belong to the menu of the
    // first visit.
    enter();
    EXPECT_EQ(engine().clock().timeScale, 1);
    EXPECT_EQ(persistentNamed(engine(), "NetworkManager"), 1);
    EXPECT_EQ(persistentNamed(engine(), "AccountDetails"), 1);
    EXPECT_FALSE(ui().network->multiplayer) << "every visit of the menu starts offline play";
}

TEST_F(StartMenuTest, TheMatchSceneIsPreloadedAndHeldUntilASinglePlayerStart) {
    open();
    ASSERT_NE(ui().async, nullptr);
    EXPECT_FALSE(ui().async->allowSceneActivation);
    // The bound of 600 steps turns a load that never gets there into a failed assertion with the
    // load's own error text, where an open loop would hang the test run.
    for (int i = 0; i < 600 && ui().async->progress() < 0.9f; ++i)
        engine().step();
    ASSERT_FLOAT_EQ(ui().async->progress(), 0.9f) << ui().async->error();
    // Thirty more steps with the load already waiting show that it is the hold which keeps the
    // start scene active, not a load that is merely unfinished.
    engine().step(30);
    EXPECT_EQ(engine().activeScene().name(), "StartScene") << "held until the player starts";
    EXPECT_EQ(textOf("LoadingBar/Label"), "Battlefield ready");

    // The main buttons stay hidden until a login or the offline choice, and the play window opens
    // from them, so the three commands have to run in this order to bring the single-player button
    // on screen.
    ASSERT_EQ(run(std::string("call ") + kMenu + ".UI.StartOffline"), (Json{{"ok", true}}));
    ASSERT_EQ(run("tap-object /Main UI/StartGameMenu/Buttons/PlayButton"), (Json{{"ok", true}}));
    ASSERT_EQ(run("tap-object /Main UI/StartGameMenu/MenuWindows/PlayGameMenu/SinglePlayerButton"),
              (Json{{"ok", true}}));
    engine().step(2);
    EXPECT_EQ(engine().activeScene().name(), "GameScene");
    // Looked up from the match scene: the object lives in the persistent scene, so it outlasts the
    // change and carries the choice of single player into the match.
    GameObject* manager = engine().find("NetworkManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->getComponent<NetworkScript>()->multiplayer);
}

// Build indexes count from zero, so index 3 is the fourth entry. The name is compared with the
// engine's own scene list and not with a literal, so renaming that scene leaves the test valid
// while moving another scene to its place does not go unseen by the reader of the list.
TEST_F(StartMenuTest, TheTutorialButtonLoadsTheFourthSceneOfTheList) {
    open();
    ui().StartOffline();
    ui().ActivatePlayGameWindow();
    ASSERT_EQ(run("tap-object /Main UI/StartGameMenu/MenuWindows/PlayGameMenu/TutorialButton"),
              (Json{{"ok", true}}));
    engine().step(2);
    EXPECT_EQ(engine().activeScene().buildIndex(), 3);
    EXPECT_EQ(engine().activeScene().name(), engine().sceneList().at(3));
}

// ---- music and sound --------------------------------------------------------------------------

struct StoredSound {
    // Printed when a case fails, and also the last part of the test's name, so it has to be unique
    // within the suite and made of letters, digits or underscores.
    const char* name;
    std::optional<int> music;  // none: the key is absent
    std::optional<int> sfx;
    // The expected state after start-up. It is checked three ways: in the stored value, on the
    // tagged sources, and by which of the two buttons can be pressed.
    bool musicOn;
    bool sfxOn;
};

// GoogleTest finds this overload through the namespace of the argument's type, so it has to stay
// in the same namespace as the struct. Without it a failing case is printed as raw bytes.
void PrintTo(const StoredSound& c, std::ostream* os) {
    *os << c.name;
}

// Adds GetParam() to the menu fixture. GoogleTest builds a new fixture object for each case, so no
// case sees the game or the back-end of another.
class StoredSoundTest : public StartMenuTest, public ::testing::WithParamInterface<StoredSound> {};

// The values go into the store after the game is made and before the menu starts, which is the
// moment at which a real player's file would already hold them.
TEST_P(StoredSoundTest, StartUpAppliesTheStoredSwitchesAndWritesBothKeys) {
    const StoredSound& c = GetParam();
    open(Server::None, [&](SettingsStore& s) {
        // Writes a key only when the case has a value. In FirstLaunch both stay absent, so the
        // hasKey checks below can pass only if start-up writes the keys itself.
        if (c.music)
            s.setInt("Music", *c.music);
        if (c.sfx)
            s.setInt("SFX", *c.sfx);
    });
    SettingsStore& store = runtime->settings();
    ASSERT_TRUE(store.hasKey("Music"));
    ASSERT_TRUE(store.hasKey("SFX"));
    // The stored number is normalised as well as read: in AnyNonZeroIsOn the keys go in as 7 and
    // -1, and both must read back as 1.
    EXPECT_EQ(store.getInt("Music"), c.musicOn ? 1 : 0);
    EXPECT_EQ(store.getInt("SFX"), c.sfxOn ? 1 : 0);
    for (AudioSource* s : sourcesTagged(engine(), "Music"))
        EXPECT_EQ(s->enabled(), c.musicOn);
    for (AudioSource* s : sourcesTagged(engine(), "SFX"))
        EXPECT_EQ(s->enabled(), c.sfxOn);
    // The button of the state in force is the one that cannot be pressed.
    EXPECT_EQ(button("MusicOn").interactable, !c.musicOn);
    EXPECT_EQ(button("MusicOff").interactable, c.musicOn);
    EXPECT_EQ(button("SFXOn").interactable, !c.sfxOn);
    EXPECT_EQ(button("SFXOff").interactable, c.sfxOn);
}

// An empty pair of braces leaves the optional without a value, meaning an absent key, which is
// different from a stored 0. Both end as off, but only the first makes start-up create the key.
INSTANTIATE_TEST_SUITE_P(Keys, StoredSoundTest,
                         ::testing::Values(StoredSound{"FirstLaunch", {}, {}, false, false},
                                           StoredSound{"MusicOnly", 1, 0, true, false},
                                           StoredSound{"SoundOnly", 0, 1, false, true},
                                           StoredSound{"Both", 1, 1, true, true},
                                           StoredSound{"AnyNonZeroIsOn", 7, -1, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StartMenuTest, TheSettingsButtonsSwitchEveryTaggedSourceAndStoreTheChoice) {
    open();
    // A second music source, as a scene with more than one would have: all are switched.
    GameObject& extra = engine().createObject("Harp");
    extra.setTag("Music");
    extra.addComponent<AudioSource>();
    ui().StartOffline();
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/Buttons/SettingsButton"),
              (Json{{"ok", true}}));
    ASSERT_TRUE(shown("SettingsMenu"));
    // One source from the scene and the Harp made above. The exact count matters, because the loop
    // below proves that every source is switched only if there is more than one to switch.
    ASSERT_EQ(sourcesTagged(engine(), "Music").size(), 2u);

    struct Press {
        const char* path;
        const char* key;
        const char* tag;
        bool on;
    };
    // The order matters. With no stored keys both kinds start switched off, and the button of the
    // state in force cannot be pressed, so each On has to come before its Off.
    const Press presses[] = {
        {"SettingsMenu/Music/MusicOn", "Music", "Music", true},
        {"SettingsMenu/SFX/SFXOn", "SFX", "SFX", true},
        {"SettingsMenu/Music/MusicOff", "Music", "Music", false},
        {"SettingsMenu/SFX/SFXOff", "SFX", "SFX", false},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.path);
        ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/MenuWindows/" + p.path),
                  (Json{{"ok", true}}));
        EXPECT_EQ(runtime->settings().getInt(p.key), p.on ? 1 : 0);
        for (AudioSource* s : sourcesTagged(engine(), p.tag))
            EXPECT_EQ(s->isHeard(), p.on) << s->gameObject().name();
    }
    // The other kind stays as it was.
    ui().EnableMusic();
    EXPECT_EQ(runtime->settings().getInt("SFX"), 0);
    for (AudioSource* s : sourcesTagged(engine(), "SFX"))
        EXPECT_FALSE(s->enabled());
}

// The speed and text-size rows: the chosen button is the one not in use (drawn framed), a tap
// stores its value at once, and a new game on the same settings file shows the same choice, the
// match's speed button included.
TEST_F(StartMenuTest, TheSpeedAndTextSizeRowsStoreTheChoiceForTheNextGame) {
    const std::string rows = std::string(kMenu) + "/MenuWindows/SettingsMenu/";
    // Reads a row's choice from its three buttons, numbered from first: TextSize0 to TextSize2,
    // Speed1 to Speed3. With row Speed and first 1, a Speed3 that cannot be pressed is found at i
    // = 2 and gives 3. No such button gives -1.
    auto chosen = [&](const std::string& row, int first) {
        int found = -1;
        for (int i = 0; i < 3; ++i)
            if (!button("MenuWindows/SettingsMenu/" + row + "/" + row + std::to_string(first + i))
                     .interactable)
                found = found == -1 ? first + i : -2;  // more than one chosen reads -2
        return found;
    };
    // Returns nothing because the ASSERT macros need a function returning void; chosen() returns a
    // number and so holds no assertion of its own.
    auto openSettings = [&] {
        ui().StartOffline();
        ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/Buttons/SettingsButton"),
                  (Json{{"ok", true}}));
        ASSERT_TRUE(shown("SettingsMenu"));
    };
    open();
    openSettings();
    // With neither key stored the rows show the first button of each: text size 0 and speed 1.
    EXPECT_EQ(chosen("TextSize", 0), 0);
    EXPECT_EQ(chosen("Speed", 1), 1);

    ASSERT_EQ(run("tap-object " + rows + "TextSize/TextSize2"), (Json{{"ok", true}}));
    ASSERT_EQ(run("tap-object " + rows + "Speed/Speed3"), (Json{{"ok", true}}));
    EXPECT_EQ(runtime->settings().getInt("TextSize"), 2);
    EXPECT_EQ(runtime->settings().getInt("GameSpeed"), 3);
    EXPECT_EQ(chosen("TextSize", 0), 2);
    EXPECT_EQ(chosen("Speed", 1), 3);
    // A framed button takes no tap: the choice stays.
    run("tap-object " + rows + "TextSize/TextSize2");
    EXPECT_EQ(runtime->settings().getInt("TextSize"), 2);

    // Ends the first game completely, console before runtime, so that open() builds a second one.
    // After that the choice can reach the new menu only through the settings file.
    console.reset();
    runtime.reset();
    open();
    openSettings();
    EXPECT_EQ(chosen("TextSize", 0), 2);
    EXPECT_EQ(chosen("Speed", 1), 3);
    ASSERT_EQ(run("scene GameScene"), (Json{{"ok", true}}));
    // The stored speed 3 shows up in the match as the digit and a multiplication sign, which
    // proves that the match reads the same key the settings row writes.
    EXPECT_EQ(engine().findAny("/Main UI/SpeedButton/Value")->getComponent<Text>()->text,
              "3\u00d7");

    // Values no button stands for (a hand-edited file) show the first choice.
    console.reset();
    runtime.reset();
    // Runs before the menu starts and overwrites the 2 and 3 stored earlier. Both values miss
    // their rows: 7 lies above text sizes 0 to 2, and -1 below speeds 1 to 3.
    open(Server::None, [](SettingsStore& store) {
        store.setInt("TextSize", 7);
        store.setInt("GameSpeed", -1);
    });
    openSettings();
    EXPECT_EQ(chosen("TextSize", 0), 0);
    EXPECT_EQ(chosen("Speed", 1), 1);
}

// ---- back navigation --------------------------------------------------------------------------

struct BackCase {
    const char* name;
    bool online;                     // logged in on a reachable server
    std::vector<const char*> opens;  // UI operations, in order
    // Checked after a single Escape. This list and the next are read through shown(), so each name
    // has to exist below the menu; a misspelt one in the hidden list throws instead of passing.
    std::vector<const char*> shownAfter;
    std::vector<const char*> hiddenAfter;
};

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class BackTest : public StartMenuTest, public ::testing::WithParamInterface<BackCase> {};

// Brings the player to a window by the listed operations, presses Escape once and compares what is
// shown. The cases that need a logged-in player go through a real login first, since the
// multiplayer and store windows refuse to open without one.
TEST_P(BackTest, TheBackKeyLeavesEachWindowForTheOneItCameFrom) {
    const BackCase& c = GetParam();
    if (c.online) {
        // The account has to exist before the login is sent. TryToLogin does not finish the login
        // by itself: the answers come in during the engine steps after it, so offline may be read
        // only then.
        backend.addAccount("ada", "secret", "Ada");
        open(Server::Reachable);
        type("LoginMenu", "UsernameInput", "ada");
        type("LoginMenu", "PasswordInput", "secret");
        ui().TryToLogin();
        engine().step(3);
        ASSERT_FALSE(ui().offline) << failMessage();
    } else {
        open();
        ui().StartOffline();
    }
    // The operations are names in a table, so they are called through the console. Their order is
    // the way the player would take, as the way back depends on where each window was opened from.
    for (const char* op : c.opens)
        ASSERT_EQ(run(fmt::format("call {}.UI.{}", kMenu, op)), (Json{{"ok", true}})) << op;
    // An operation that refuses opens the notice instead of its window. An empty message rules
    // that out, so the Escape below acts on the window the case is about.
    ASSERT_EQ(failMessage(), "");
    ASSERT_EQ(run("key Escape"), (Json{{"ok", true}}));
    for (const char* w : c.shownAfter)
        EXPECT_TRUE(shown(w)) << w;
    for (const char* w : c.hiddenAfter)
        EXPECT_FALSE(shown(w)) << w;
}

// TeamInspector and InspectorFromStore leave the same window but must land in different places,
// the team menu and the store, because the way in was different. Difficulty checks that one Escape
// goes back one window: to the multiplayer menu, with the play window still hidden.
INSTANTIATE_TEST_SUITE_P(
    Windows, BackTest,
    ::testing::Values(
        BackCase{"PlayGame",
                 false,
                 {"ActivatePlayGameWindow"},
                 {"Buttons"},
                 {"PlayGameMenu", "ReturnButton"}},
        BackCase{"Settings",
                 false,
                 {"ActivateSettingsWindows"},
                 {"Buttons", "CreditsButton"},
                 {"SettingsMenu", "ReturnButton"}},
        BackCase{"Help", false, {"ActivateHelpWindow"}, {"Buttons"}, {"HelpMenu", "ReturnButton"}},
        BackCase{"Credits",
                 false,
                 {"ActivateCreditsWindow"},
                 {"Buttons", "StoreButton"},
                 {"CreditsMenu", "ReturnButton"}},
        BackCase{"TeamMenu",
                 false,
                 {"ActivateHelpWindow", "ActivateTeamMenu"},
                 {"HelpMenu"},
                 {"TeamMenu", "Buttons"}},
        BackCase{"TeamInspector",
                 false,
                 {"ActivateHelpWindow", "ActivateTeamMenu", "ActivateTeamInspector"},
                 {"TeamMenu"},
                 {"TeamInspector", "HelpMenu"}},
        BackCase{"Contact",
                 false,
                 {"ActivateHelpWindow", "ActivateContactWindow"},
                 {"HelpMenu"},
                 {"ContactWindow"}},
        BackCase{"DataPolicy",
                 false,
                 {"ActivateHelpWindow", "ActivateDataPolicy"},
                 {"HelpMenu", "CreditsButton"},
                 {"DataPolicyWindow", "DataPrivacyButton"}},
        BackCase{"Multiplayer",
                 true,
                 {"ActivatePlayGameWindow", "ActivateMultiplayerWindow"},
                 {"PlayGameMenu"},
                 {"MultiplayerMenu"}},
        BackCase{
            "Difficulty",
            true,
            {"ActivatePlayGameWindow", "ActivateMultiplayerWindow", "ActivateDifficultyWindow"},
            {"MultiplayerMenu"},
            {"DifficultyWindow", "PlayGameMenu"}},
        BackCase{"Friends",
                 true,
                 {"ActivatePlayGameWindow", "ActivateMultiplayerWindow", "ActivateFriendsWindow"},
                 {"MultiplayerMenu"},
                 {"FriendsWindow"}},
        BackCase{"FindFriends",
                 true,
                 {"ActivatePlayGameWindow", "ActivateMultiplayerWindow", "ActivateFriendsWindow",
                  "ActivateFindFriendsWindow"},
                 {"FriendsWindow", "ReturnButton"},
                 {"FindFriendsWindow"}},
        BackCase{"StoreTeams",
                 true,
                 {"ActivateStoreWindow", "ActivateStoreTeamWindow"},
                 {"Buttons"},
                 {"StoreMenu", "ReturnButton"}},
        BackCase{"InspectorFromStore",
                 true,
                 {"ActivateStoreWindow", "ActivateTeamInspector"},
                 {"StoreMenu"},
                 {"TeamInspector", "TeamMenu"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Neither window has one before it. Escape must not let a player slip past the login window to the
// main buttons, and on the main menu it must not hide those buttons or bring up the return button.
TEST_F(StartMenuTest, TheBackKeyDoesNothingOnTheLoginWindowOrTheMainMenu) {
    open();
    ASSERT_TRUE(shown("LoginMenu"));
    run("key Escape");
    EXPECT_TRUE(shown("LoginMenu"));
    EXPECT_FALSE(shown("Buttons"));

    ui().StartOffline();
    run("key Escape");
    EXPECT_TRUE(shown("Buttons"));
    EXPECT_TRUE(shown("CreditsButton"));
    EXPECT_FALSE(shown("ReturnButton"));
}

// The player has not logged in yet, so the way back leads to the login window and the main buttons
// stay hidden.
TEST_F(StartMenuTest, BackFromTheRegistrationWindowReturnsToTheLoginWindow) {
    open(Server::Reachable);
    ui().SetCreateAccountActive();
    ASSERT_TRUE(shown("CreateAccount"));
    ASSERT_FALSE(shown("LoginMenu"));
    run("key Escape");
    EXPECT_TRUE(shown("LoginMenu"));
    EXPECT_FALSE(shown("CreateAccount"));
    EXPECT_FALSE(shown("ReturnButton"));
    EXPECT_FALSE(shown("Buttons"));
}

// The Orcs button opens the inspector on a shortened list. Leaving by the back key has to undo
// that, or the next team would be opened on a list with entries still hidden and abilities still
// filled in.
TEST_F(StartMenuTest, BackFromTheUnitListResetsItsAbilitiesAndShowsEveryEntry) {
    open();
    ui().StartOffline();
    ui().ActivateHelpWindow();
    ui().ActivateTeamMenu();
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/TeamMenu/OrcsButton"),
              (Json{{"ok", true}}));
    ASSERT_TRUE(shown("TeamInspector"));
    GameObject& list = window("UnitHolder");
    // Confirms that the list really was shortened before the key is pressed. Without this the loop
    // below would also pass on a list that had never hidden an entry.
    ASSERT_FALSE(list.child(29)->activeSelf());
    run("key Escape");
    for (int i = 0; i < list.childCount(); ++i) {
        EXPECT_TRUE(list.child(i)->activeSelf()) << i;
        // Each entry has its own object of this name, so the search starts at the entry.
        // window("Ability") would return the first one below the menu on every pass.
        EXPECT_EQ(below(*list.child(i), "Ability")->getComponent<Text>()->text, "None") << i;
    }
}

// ---- offline mode -----------------------------------------------------------------------------

TEST_F(StartMenuTest, OfflineModeShowsTheMenuWithTheOnlineButtonDisabled) {
    open();
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/MenuWindows/LoginMenu/OfflineButton"),
              (Json{{"ok", true}}));
    // The flag is already true when the menu starts, so this checks that the button leaves it so;
    // what the tap changes is seen in the windows and labels below.
    EXPECT_TRUE(ui().offline);
    EXPECT_TRUE(shown("Buttons"));
    EXPECT_TRUE(shown("CreditsButton"));
    EXPECT_FALSE(shown("LoginMenu"));
    EXPECT_EQ(textOf("AccountName"), "Offline Mode");
    EXPECT_FALSE(button("MultiplayerButton").interactable);
    EXPECT_TRUE(shown("Disclaimer"));
    EXPECT_EQ(textOf("Disclaimer"), "Not available offline");

    // Without a back-end every online window refuses with the same notice.
    ui().ActivatePlayGameWindow();
    // The play window opens offline too, for single player. Only the step to multiplayer is
    // refused, and a refusal leaves the player in the window the step was taken from.
    ui().ActivateMultiplayerWindow();
    EXPECT_EQ(failMessage(), "No internet connection found");
    EXPECT_FALSE(shown("MultiplayerMenu"));
    EXPECT_TRUE(shown("PlayGameMenu"));

    // The notice closes with its own button.
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/FailLayer/FailWindow/Panel/CloseButton"),
              (Json{{"ok", true}}));
    EXPECT_FALSE(shown("FailWindow"));
}

// Offline mode and a missing connection give different notices. The server is asserted to be
// reachable first, so the refusal can come only from the player's own choice of offline mode.
TEST_F(StartMenuTest, TheStoreRefusesOfflineModeEvenWithTheServerReachable) {
    open(Server::Reachable);
    ASSERT_TRUE(backend.available());
    ui().StartOffline();
    ui().ActivateStoreWindow();
    EXPECT_EQ(failMessage(), "Not available offline");
    EXPECT_FALSE(shown("StoreMenu"));
    EXPECT_TRUE(shown("Buttons"));
}

TEST_F(StartMenuTest, TheStoreOfAPlayerWhoseServerIsGoneSaysThereIsNoConnection) {
    backend.addAccount("ada", "secret", "Ada");
    open(Server::Reachable);
    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", "secret");
    ui().TryToLogin();
    engine().step(3);
    ASSERT_FALSE(ui().offline);
    // Taken away only after the login, so offline stays false and the notice has to be the one
    // about the connection. This is the opposite case to the test above.
    backend.setAvailable(false);
    ui().ActivateStoreWindow();
    EXPECT_EQ(failMessage(), "No internet connection found");
    EXPECT_FALSE(shown("StoreMenu"));
}

TEST_F(StartMenuTest, LoggingOutOfOfflineModeReenablesTheOnlineButtonWithoutTheServer) {
    open(Server::Reachable);
    ui().StartOffline();
    // Emptied just before the tap, so that the last check counts only what logging out sends. An
    // offline player has no session to end, and nothing may go out.
    backend.clearSent();
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/Buttons/LogOutButton"),
              (Json{{"ok", true}}));
    EXPECT_TRUE(button("MultiplayerButton").interactable);
    EXPECT_FALSE(shown("Disclaimer"));
    EXPECT_TRUE(shown("LoginMenu"));
    EXPECT_FALSE(shown("Buttons"));
    EXPECT_FALSE(shown("CreditsButton"));
    EXPECT_TRUE(ui().offline);
    EXPECT_TRUE(backend.sent().empty());
}

// ---- login and registration --------------------------------------------------------------------

TEST(VersionIdTest, TheVersionStringBecomesOneNumber) {
    // The first part counts 100000, the second 1000 and the third 1: 2.10.3 gives 200000 + 10000 +
    // 3 = 210003. Missing parts count as 0 and a fourth part is ignored. A part that is not wholly
    // a number also counts as 0, so 1.4beta.2 gives 100002 and not 104002.
    const std::pair<const char*, int64_t> cases[] = {
        {"1.4.2", 104002}, {"2.10.3", 210003},  {"1.5", 105000},
        {"0.1.0", 1000},   {"3", 300000},       {"", 0},
        {"1.x.7", 100007}, {"1.4.2.9", 104002}, {"1.4beta.2", 100002}};
    for (const auto& [text, id] : cases)
        EXPECT_EQ(versionId(text), id) << text;
}

struct LoginCase {
    const char* name;
    const char* password;
    std::optional<const char*> scriptedAuth;   // the server's answer to the login, if scripted
    std::optional<const char*> scriptedCheck;  // the answer to the version check, if scripted
    // The lowest version the server accepts, in the form versionId gives. With 0 this build
    // passes; 99999999 is far above its number and makes the server report a newer version.
    int64_t minimumVersion;
    const char* message;  // "" when the login is accepted
};

void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class LoginTest : public StartMenuTest, public ::testing::WithParamInterface<LoginCase> {};

// Takes one login through its two stages, the authentication and then the version check. A refusal
// at either stage must leave the player offline on the login window with a message; only when both
// pass do the main buttons appear.
TEST_P(LoginTest, EachAnswerOfTheServerEndsWhereThePlayerCanActOnIt) {
    const LoginCase& c = GetParam();
    backend.addAccount("ada", "secret", "Ada Queen");
    backend.setMinimumVersion(c.minimumVersion);
    if (c.scriptedAuth)
        backend.answerNext("authenticate", *c.scriptedAuth);
    if (c.scriptedCheck)
        backend.answerNext("checkVersion", *c.scriptedCheck);
    open(Server::Reachable);
    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", c.password);
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/MenuWindows/LoginMenu/LoginButton"),
              (Json{{"ok", true}}));
    engine().step(3);
    EXPECT_EQ(failMessage(), c.message);
    // The expected message doubles as the expected outcome: an empty one means the login went
    // through, and the three checks below follow from it.
    const bool accepted = std::string(c.message).empty();
    EXPECT_EQ(ui().offline, !accepted);
    EXPECT_EQ(shown("Buttons"), accepted);
    EXPECT_EQ(shown("LoginMenu"), !accepted);
    if (accepted) {
        EXPECT_EQ(textOf("AccountName"), "Logged in as Ada Queen");
        // The player is held in two places, the account object and the network object, and both
        // have to agree with the server's record. The menu later restores the second from the
        // first.
        auto* account = engine().find("AccountDetails")->getComponent<AccountDetails>();
        EXPECT_EQ(account->PlayerName(), "Ada Queen");
        EXPECT_EQ(account->PlayerId(), backend.account("ada")->userId);
        EXPECT_EQ(ui().network->playerName, "Ada Queen");
        EXPECT_EQ(ui().network->playerID, backend.account("ada")->userId);
    }
    // The version check carries this build's number, whatever its answer.
    if (!backend.sent("checkVersion").empty()) {
        EXPECT_NE(backend.sent("checkVersion")[0].jsonText.find(
                      fmt::format("{}", versionId(appVersion()))),
                  std::string::npos);
    }
}

// Locked uses the right password, so its message can come only from the scripted answer. OutOfDate
// and CheckFails also log in correctly and fail at the second stage, each with its own text.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoginTest,
    ::testing::Values(
        LoginCase{"Accepted", "secret", {}, {}, 0, ""},
        LoginCase{"WrongPassword", "nope", {}, {}, 0, "Incorrect password or username"},
        LoginCase{"Locked",
                  "secret",
                  R"({"error": {"DETAILS": "LOCKED"}})",
                  {},
                  0,
                  "Too many login attempts, try again in a few moments"},
        // Any other refusal goes on to the version check, which the server then refuses.
        LoginCase{"OtherError",
                  "secret",
                  R"({"error": {"DETAILS": "TIMEOUT"}})",
                  {},
                  0,
                  "Problem verifying game version"},
        LoginCase{"OutOfDate",
                  "secret",
                  {},
                  {},
                  99999999,
                  "There is a newer version, please update your game in order to login"},
        LoginCase{"CheckFails",
                  "secret",
                  {},
                  R"({"error": {"script": "FAILED"}})",
                  0,
                  "Problem verifying game version"}),
    [](const auto& test) { return std::string(test.param.name); });

// The name is stored by the attempt and not by its success: the password is wrong throughout, and
// the name is still kept once the box is ticked. The first attempt, with the box clear, must store
// nothing.
TEST_F(StartMenuTest, TheUserNameIsStoredBeforeTheAnswerOnlyWhenRemembered) {
    open(Server::Reachable);
    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", "wrong");
    ui().TryToLogin();
    EXPECT_EQ(runtime->settings().getString("AccountName"), "");
    engine().step(3);
    ASSERT_EQ(failMessage(), "Incorrect password or username");
    // The notice lies over the login window until it is closed.
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/MenuWindows/LoginMenu/CheckBox"),
              (Json{{"ok", true}}));
    // The tap on the box answered ok and yet nothing was toggled, because the notice covers it. An
    // ok from tap-object therefore does not prove that the button was pressed; the state has to be
    // checked as well.
    EXPECT_EQ(runtime->settings().getInt("RememberAccount"), 0);
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/FailLayer/FailWindow/Panel/CloseButton"),
              (Json{{"ok", true}}));
    ASSERT_EQ(run(std::string("tap-object ") + kMenu + "/MenuWindows/LoginMenu/CheckBox"),
              (Json{{"ok", true}}));
    EXPECT_TRUE(shown("Checkmark"));
    EXPECT_EQ(runtime->settings().getInt("RememberAccount"), 1);
    // The fields still hold the name and the wrong password typed at the start. The store is read
    // before the engine steps again, so no answer can have come in yet.
    ui().TryToLogin();
    EXPECT_EQ(runtime->settings().getString("AccountName"), "ada") << "stored before any answer";
    engine().step(3);
    EXPECT_EQ(failMessage(), "Incorrect password or username");

    // The next visit puts the remembered name back into the field.
    enter();
    EXPECT_TRUE(shown("Checkmark"));
    EXPECT_TRUE(ui().rememberAccountName);
    EXPECT_EQ(textOf("UsernameInputText"), "ada");
    // Clearing the box takes effect in the store at once, without another login.
    ui().ToggleRememberUsername();
    EXPECT_EQ(runtime->settings().getInt("RememberAccount"), 0);
    EXPECT_FALSE(shown("Checkmark"));
}

TEST_F(StartMenuTest, AnUnreachableServerRefusesLoginAndRegistrationWithoutARequest) {
    open(Server::Reachable);
    backend.setAvailable(false);
    // Requests from the menu's start-up are dropped here, so the empty list at the end speaks only
    // for the three operations.
    backend.clearSent();
    for (const char* op : {"TryToLogin", "SetCreateAccountActive", "RegisterAccount"}) {
        // Clears the notice before each operation, so that each has to raise its own. Otherwise
        // the message of the first would satisfy the check for the other two.
        ui().MessageWindow("");
        run(fmt::format("call {}.UI.{}", kMenu, op));
        EXPECT_EQ(failMessage(), "No internet connection found") << op;
    }
    EXPECT_TRUE(backend.sent().empty());
    EXPECT_FALSE(shown("CreateAccount"));
}

struct RegisterCase {
    const char* name;
    const char* user;
    const char* password;
    const char* message;  // "" when the account is made
    // Whether a request goes to the server. An empty field is caught in the menu and sends
    // nothing, while a name already in use is known only to the server, so that case is sent and
    // then refused.
    bool sent;
};

void PrintTo(const RegisterCase& c, std::ostream* os) {
    *os << c.name;
}

class RegisterTest : public StartMenuTest, public ::testing::WithParamInterface<RegisterCase> {};

// Success returns the player to the login window, and a refusal keeps the registration window open
// so that the fields can be corrected.
TEST_P(RegisterTest, RegistrationChecksItsFieldsAndReturnsToTheLoginWindow) {
    const RegisterCase& c = GetParam();
    backend.addAccount("taken", "pw");
    open(Server::Reachable);
    ASSERT_EQ(
        run(std::string("tap-object ") + kMenu + "/MenuWindows/LoginMenu/CreateAccountButton"),
        (Json{{"ok", true}}));
    ASSERT_TRUE(shown("CreateAccount"));
    ASSERT_TRUE(shown("ReturnButton"));
    // The registration window's own fields are read, not the login window's.
    type("LoginMenu", "UsernameInput", "someone-else");
    type("CreateAccount", "UsernameInput", c.user);
    type("CreateAccount", "PasswordInput", c.password);
    backend.clearSent();
    ui().RegisterAccount();
    engine().step(3);
    EXPECT_EQ(failMessage(), c.message);
    // Exactly one request for a filled-in form and none for an incomplete one, so a second
    // register sent by the same press would fail here too.
    EXPECT_EQ(backend.sent("register").size(), c.sent ? 1u : 0u);
    const bool made = std::string(c.message).empty();
    EXPECT_EQ(shown("LoginMenu"), made);
    EXPECT_EQ(shown("CreateAccount"), !made);
    if (made) {
        ASSERT_NE(backend.account(c.user), nullptr);
        // The form has no field for a display name in this test, and the account gets the user
        // name for it.
        EXPECT_EQ(backend.account(c.user)->displayName, c.user);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RegisterTest,
    ::testing::Values(RegisterCase{"Made", "newbie", "pw", "", true},
                      RegisterCase{"NoName", "", "pw", "Input username", false},
                      RegisterCase{"NoPassword", "newbie", "", "Input password", false},
                      RegisterCase{"Taken", "taken", "pw", "Username is alredy in use", true}),
    [](const auto& test) { return std::string(test.param.name); });

// Covers the life of a session after the login: a new visit of the menu keeps it, a lost
// connection shows in the account line, and logging out ends it on both sides.
TEST_F(StartMenuTest, ReenteringWhileAuthenticatedSkipsTheLoginWindow) {
    backend.addAccount("ada", "secret", "Ada");
    open(Server::Reachable);
    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", "secret");
    ui().TryToLogin();
    engine().step(3);
    ASSERT_FALSE(ui().offline);
    // As after a match: the network's copy is gone, the account holder keeps the player.
    ui().network->playerName.clear();
    enter();
    EXPECT_FALSE(ui().offline);
    EXPECT_TRUE(shown("Buttons"));
    EXPECT_TRUE(shown("CreditsButton"));
    EXPECT_FALSE(shown("LoginMenu"));
    EXPECT_EQ(ui().network->playerName, "Ada");
    EXPECT_EQ(textOf("AccountName"), "Logged in as Ada");

    // The account line follows the connection.
    backend.setAvailable(false);
    // Two and a half seconds of game time give the menu the chance to notice the loss and rewrite
    // the line.
    engine().advance(2.5);
    EXPECT_EQ(textOf("AccountName"), "Lost connection");

    // Logging out of an online session ends it on the server too.
    backend.setAvailable(true);
    // The server is made reachable again before this, so that the logout can arrive there and the
    // back-end's own state can be checked.
    ui().LogOut();
    EXPECT_FALSE(backend.authenticated());
    EXPECT_TRUE(ui().offline);
    EXPECT_TRUE(shown("LoginMenu"));
    // Nothing timed may go on running for a session that is over.
    EXPECT_EQ(ui().runningRoutines(), 0);
}

// Two things pass between device and account at login, in opposite directions: diamonds earned on
// the device go up to the account, and the list of owned teams comes down and replaces what the
// device believed.
TEST_F(StartMenuTest, ALoginCreditsEarnedDiamondsAndTakesTheOwnedTeamsFromTheAccount) {
    FakeBackend::Account& ada = backend.addAccount("ada", "secret", "Ada");
    ada.diamonds = 100;
    ada.goods = {{"orc", 1}, {"undead", 2}};
    open(Server::Reachable, [](SettingsStore& s) {
        // Waiting to be credited: 100 on the account and 40 here give the 140 checked below. The
        // buffer must then be 0, or the next login would credit the same diamonds again.
        s.setInt("diamondsBuffer", 40);
        s.setInt("NatureOwned", 1);  // believed on this device, not held by the account
    });
    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", "secret");
    ui().TryToLogin();
    // One step more than the plain logins get, as the credit and the owned teams are settled after
    // the login itself.
    engine().step(4);
    ASSERT_FALSE(ui().offline) << failMessage();
    EXPECT_EQ(backend.account("ada")->diamonds, 140);
    SettingsStore& store = runtime->settings();
    EXPECT_EQ(store.getInt("diamondsBuffer"), 0);
    const std::pair<const char*, int> owned[] = {{"OrcOwned", 1},
                                                 {"NatureOwned", 0},
                                                 {"UndeadOwned", 0},  // two of a team is not one
                                                 {"ProphetOwned", 0},
                                                 {"RandomOwned", 0}};
    for (const auto& [key, value] : owned) {
        // Separates a written 0 from a key that is not there. The test itself stored none of these
        // but NatureOwned, so the others exist only if the login wrote them.
        EXPECT_TRUE(store.hasKey(key)) << key;
        EXPECT_EQ(store.getInt(key), value) << key;
    }
    // The balance is shown when the menu starts with the player logged in.
    enter();
    engine().step(2);
    EXPECT_EQ(textOf("CurrencyAmount"), "140");
}

struct ChallengeCase {
    // The text sent along with the challenge, which carries the difficulty as a number. The case
    // with 9 shows that a number that is neither of the first two is taken as the impossible
    // match, 1.4.
    const char* message;
    float difficulty;
    const char* sentence;
};

TEST_F(StartMenuTest, AChallengeOpensTheInvitationOnceASecondForALoggedInPlayer) {
    backend.addAccount("ada", "secret", "Ada");
    open(Server::Reachable);
    // Offline players are not invited.
    ui().StartOffline();
    // Pushed messages reach the menu during the engine step that follows, so the window is checked
    // after it and not straight after the push.
    backend.push(ChallengeIssuedMessage{"c0", "u9", "Bob", "1", "{}"});
    engine().step();
    EXPECT_FALSE(shown("ChallengedWindow"));
    ui().LogOut();

    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", "secret");
    ui().TryToLogin();
    engine().step(3);
    ASSERT_FALSE(ui().offline);
    const ChallengeCase cases[] = {{"1", 1.0f, "Bob has challenged you to a Normal match!"},
                                   {"1.2", 1.2f, "Bob has challenged you to a Hard match!"},
                                   {"9", 1.4f, "Bob has challenged you to an Impossible match!"}};
    int n = 0;
    for (const ChallengeCase& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string id = fmt::format("c{}", ++n);
        backend.push(ChallengeIssuedMessage{id, "u9", "Bob", c.message, "{}"});
        // A second invitation within the lock second is ignored.
        backend.push(ChallengeIssuedMessage{"late", "u8", "Eve", "1", "{}"});
        engine().step();
        EXPECT_TRUE(shown("ChallengedWindow"));
        // The test does not close the window between cases, so from the second case on it is the
        // sentence and the challenge id that prove a new invitation was taken. They must name Bob
        // and not Eve, whose challenge arrived in the same step but after his.
        EXPECT_EQ(textOf("ChallengedText"), c.sentence);
        EXPECT_EQ(ui().network->ChallengeID(), id);
        EXPECT_FLOAT_EQ(ui().network->Difficulty(), c.difficulty);
        EXPECT_TRUE(ui().challengeInitiated);
        // Just over the one second of the lock. Without it the next case's challenge would fall
        // within the lock and be ignored.
        engine().advance(1.1);
        EXPECT_FALSE(ui().challengeInitiated);
    }
}

struct SearchCase {
    const char* button;
    // What the menu keeps in currentSearch while the search runs. It is empty when no search is
    // running.
    const char* search;
    float difficulty;
    const char* shortCode;
    int skill;
};

// Each round starts a search and cancels it. The pool named in the cancel has to be the one the
// search was entered in.
TEST_F(StartMenuTest, EachDifficultySearchesItsOwnPoolAndTheCancelNamesIt) {
    backend.addAccount("ada", "secret", "Ada");
    open(Server::Reachable);
    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", "secret");
    ui().TryToLogin();
    engine().step(3);
    ASSERT_FALSE(ui().offline);
    const SearchCase cases[] = {
        {"NormalMatchButton", "normal", 1.0f, "normalmatch", 1},
        {"HardMatchButton", "hard", 1.2f, "hardmatch", 2},
        {"ImpossibleMatchButton", "impossible", 1.4f, "impossiblematch", 3}};
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.button);
        ui().ActivatePlayGameWindow();
        ui().ActivateMultiplayerWindow();
        ui().ActivateDifficultyWindow();
        // Cleared after the windows are open and before the tap, so the count of one below belongs
        // to the tap alone.
        backend.clearSent();
        ASSERT_EQ(
            run(fmt::format("tap-object {}/MenuWindows/DifficultyWindow/{}", kMenu, c.button)),
            (Json{{"ok", true}}));
        EXPECT_EQ(ui().currentSearch, c.search);
        EXPECT_FLOAT_EQ(ui().network->Difficulty(), c.difficulty);
        EXPECT_TRUE(shown("FindingMatch"));
        EXPECT_TRUE(shown("CancelSearchButton"));
        EXPECT_FALSE(shown("ReturnButton"));
        EXPECT_FALSE(shown("CreditsButton"));
        ASSERT_EQ(backend.sent("matchmaking").size(), 1u);
        Json request = Json::parse(backend.sent("matchmaking")[0].jsonText);
        // The defaults, an empty text and -1, match no case, so a missing field fails the
        // comparison instead of throwing.
        EXPECT_EQ(request.value("matchShortCode", ""), c.shortCode);
        EXPECT_EQ(request.value("skill", -1), c.skill);
        // A search and its cancel are the same kind of request. The action field tells them apart,
        // so it must be absent here and read cancel below.
        EXPECT_FALSE(request.contains("action"));

        backend.clearSent();
        ASSERT_EQ(run(fmt::format("tap-object {}/MenuWindows/CancelSearchButton", kMenu)),
                  (Json{{"ok", true}}));
        EXPECT_EQ(ui().currentSearch, "");
        EXPECT_TRUE(shown("MultiplayerMenu"));
        EXPECT_TRUE(shown("ReturnButton"));
        EXPECT_FALSE(shown("FindingMatch"));
        ASSERT_EQ(backend.sent("matchmaking").size(), 1u);
        Json cancel = Json::parse(backend.sent("matchmaking")[0].jsonText);
        EXPECT_EQ(cancel.value("matchShortCode", ""), c.shortCode);
        EXPECT_EQ(cancel.value("action", ""), "cancel");
        run("key Escape");  // back to the play window for the next case
        // The first Escape went from the multiplayer menu to the play window; this one goes on to
        // the main buttons, from which the next round opens its windows again.
        run("key Escape");
    }
    // A cancel with no search running names the impossible pool.
    backend.clearSent();
    ui().CancelSearch();
    ASSERT_EQ(backend.sent("matchmaking").size(), 1u);
    EXPECT_EQ(Json::parse(backend.sent("matchmaking")[0].jsonText).value("matchShortCode", ""),
              "impossiblematch");
}

// Loading the scene twice puts two menus in turn on the same back-end. One that kept listening
// after its scene was gone would act on objects that no longer exist as soon as the message
// arrives.
TEST_F(StartMenuTest, AMessageOfTheServerReachesOnlyTheMenuNowShown) {
    open(Server::Reachable);
    ui().StartOffline();
    enter();  // the first visit's menu is gone; its handlers must be too
    ui().StartOffline();
    ui().ActivatePlayGameWindow();
    backend.push(MatchNotFoundMessage{"normalmatch", "{}"});
    engine().step();
    EXPECT_EQ(failMessage(), "No opponent found for this difficulty");
    // Only the play window was open when the message was pushed, so the multiplayer menu is here
    // because the handler opened it, which it does for an offline player as well.
    EXPECT_TRUE(shown("MultiplayerMenu"));
    EXPECT_TRUE(shown("ReturnButton"));
}

// ---- layout -----------------------------------------------------------------------------------

void buttonsBelow(GameObject& root, std::vector<GameObject*>& out) {
    // Goes down through every level, so a button inside a group or inside another button is found,
    // hidden ones included. The root itself is not added, only what lies below it.
    for (int i = 0; i < root.childCount(); ++i) {
        GameObject* c = root.child(i);
        if (c->getComponent<Button>())
            out.push_back(c);
        buttonsBelow(*c, out);
    }
}

// Measures every window against the screen, against the fixtures and against its own buttons
// without opening it, so a layout change in a seldom-used window is noticed too.
TEST_F(StartMenuTest, EveryWindowHoldsItsButtonsAndLeavesTheScreensFixturesClear) {
    open();
    // What stays on screen over every window: the title, the way back, the corner buttons and
    // the match scene's loading state.
    const char* fixtures[] = {"TitleBanner",     "ReturnButton",      "LogOutButton",
                              "CreditsButton",   "DataPrivacyButton", "LoadingBar",
                              "LoadingBar/Label"};
    std::vector<GameObject*> windows;
    GameObject& menuWindows = window("MenuWindows");
    for (int i = 0; i < menuWindows.childCount(); ++i) {
        GameObject* w = menuWindows.child(i);
        // Panels only: a loose button or notice is part of the window it is shown with.
        if (w->getComponent<Image>() && !w->getComponent<Button>())
            windows.push_back(w);
    }
    // Added by hand because it lies directly below the menu and not in MenuWindows, where the loop
    // looks.
    windows.push_back(&window("TeamMenu"));
    // Keeps the test from passing on an empty or shortened list, for instance if the panels lost
    // the Image by which the loop recognises them.
    ASSERT_GE(windows.size(), 20u);

    for (GameObject* w : windows) {
        SCOPED_TRACE(w->name());
        const ScreenRect rect = screenRectOf(*w);
        EXPECT_TRUE(inside(rect, kReferenceCanvasRect)) << describe(rect);
        for (const char* name : fixtures) {
            // A name with a slash is taken as a path from the menu, which is how the label of the
            // loading bar is reached and not some other Label. It is measured apart from the bar,
            // having a rectangle of its own.
            const ScreenRect fixture = screenRectOf(window(name));
            EXPECT_FALSE(overlap(rect, fixture))
                << name << " " << describe(fixture) << " under " << describe(rect);
        }
        std::vector<GameObject*> buttons;
        buttonsBelow(*w, buttons);
        // Each button is held against its own window's rectangle, so one that hangs over the edge
        // fails even where it is still on the screen.
        for (GameObject* b : buttons) {
            const ScreenRect r = screenRectOf(*b);
            EXPECT_TRUE(inside(r, rect))
                << b->name() << " " << describe(r) << " outside " << describe(rect);
            // Big enough for a finger.
            EXPECT_GE(r.size().y, 76.0f) << b->name();
        }
    }
}

}  // namespace
}  // namespace kw::test
