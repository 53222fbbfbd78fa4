// Every window of the main menu has a way back: a button on the screen that a real tap reaches,
// the back key, or both; and the windows that sit side by side do not cover each other.
#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/widget_rect.h"
#include "tests/menus/start_menu_fixture.h"
#include "tests/screen_rects.h"

namespace kw::test {
namespace {

// Where a case starts: offline in the main menu, on the login window of a reachable server, or
// logged in on it.
enum class Start { Offline, LoginWindow, LoggedIn };

struct WayBack {
    const char* window;
    Start start;
    std::vector<std::string> opens;  // console lines that open the window from the start
    const char* button;              // the button that leaves it, or none
    bool backKey;                    // whether the back key leaves it
    const char* after;               // the window shown once it is left
};

void PrintTo(const WayBack& c, std::ostream* os) {
    *os << c.window;
}

std::string ui(const char* operation) {
    return fmt::format("call {}.UI.{}", kMenu, operation);
}

const std::vector<WayBack>& wayBacks() {
    const std::string play = ui("ActivatePlayGameWindow");
    const std::string online = ui("ActivateMultiplayerWindow");
    const std::string help = ui("ActivateHelpWindow");
    static const std::vector<WayBack> table = {
        {"PlayGameMenu", Start::Offline, {play}, "ReturnButton", true, "Buttons"},
        {"SettingsMenu",
         Start::Offline,
         {ui("ActivateSettingsWindows")},
         "ReturnButton",
         true,
         "Buttons"},
        {"HelpMenu", Start::Offline, {help}, "ReturnButton", true, "Buttons"},
        {"CreditsMenu",
         Start::Offline,
         {ui("ActivateCreditsWindow")},
         "ReturnButton",
         true,
         "Buttons"},
        {"TeamMenu",
         Start::Offline,
         {help, ui("ActivateTeamMenu")},
         "ReturnButton",
         true,
         "HelpMenu"},
        {"TeamInspector",
         Start::Offline,
         {help, ui("ActivateTeamMenu"), ui("ActivateTeamInspector")},
         "ReturnButton",
         true,
         "TeamMenu"},
        {"ContactWindow",
         Start::Offline,
         {help, ui("ActivateContactWindow")},
         "ReturnButton",
         true,
         "HelpMenu"},
        {"DataPolicyWindow",
         Start::Offline,
         {help, ui("ActivateDataPolicy")},
         "DataPrivacyButton",
         true,
         "HelpMenu"},
        {"LocalHighscores",
         Start::Offline,
         {ui("ActivateLeaderboardWindow")},
         "ReturnButton",
         true,
         "Buttons"},
        {"FailWindow", Start::Offline, {ui("ActivateStoreWindow")}, "CloseButton", true, "Buttons"},
        {"CreateAccount",
         Start::LoginWindow,
         {ui("SetCreateAccountActive")},
         "ReturnButton",
         true,
         "LoginMenu"},
        {"MultiplayerMenu", Start::LoggedIn, {play, online}, "ReturnButton", true, "PlayGameMenu"},
        {"DifficultyWindow",
         Start::LoggedIn,
         {play, online, ui("ActivateDifficultyWindow")},
         "ReturnButton",
         true,
         "MultiplayerMenu"},
        {"FindingMatch",
         Start::LoggedIn,
         {play, online, ui("ActivateDifficultyWindow"), ui("FindNormalMatch")},
         "CancelSearchButton",
         true,
         "MultiplayerMenu"},
        {"FriendsWindow",
         Start::LoggedIn,
         {play, online, ui("ActivateFriendsWindow")},
         "ReturnButton",
         true,
         "MultiplayerMenu"},
        {"FindFriendsWindow",
         Start::LoggedIn,
         {play, online, ui("ActivateFriendsWindow"), ui("ActivateFindFriendsWindow")},
         "BackToFriendsButton",
         true,
         "FriendsWindow"},
        {"FindChallengerWindow",
         Start::LoggedIn,
         {play, online,
          "tap-object /Main UI/StartGameMenu/MenuWindows/MultiplayerMenu/ChallengePlayerButton"},
         "ReturnButton",
         true,
         "MultiplayerMenu"},
        {"ChallengeDifficultyBackground",
         Start::LoggedIn,
         {play, online, ui("ActivateFriendsWindow"),
          "call /Main "
          "UI/StartGameMenu/MenuWindows/ChallengeDifficultyBackground.WindowSwitch.Show"},
         "ReturnButton",
         true,
         "FriendsWindow"},
        {"LeaderboardMenu",
         Start::LoggedIn,
         {ui("ActivateLeaderboardWindow")},
         "ReturnButton",
         true,
         "Buttons"},
        {"StoreMenu",
         Start::LoggedIn,
         {ui("ActivateStoreWindow")},
         "ReturnButton",
         true,
         "Buttons"},
    };
    return table;
}

// Windows with no way back of their own, and why.
const std::set<std::string> kNoWayBack = {
    "LoginMenu",               // the first window: nothing lies before it
    "MatchFound",              // leads into the match by itself
    "StartingGameNoticeText",  // a line of the match-found window
    "CancelSearchButton",      // the search window's own way back
    "ChallengedWindow",        // answered by Accept or Decline (ChallengeIsAnsweredOrDeclined)
};

class WayBackTest : public StartMenuTest, public ::testing::WithParamInterface<WayBack> {
protected:
    void begin(Start start) {
        if (start == Start::Offline) {
            open();
            ui().StartOffline();
            return;
        }
        backend.addAccount("ada", "secret", "Ada");
        open(Server::Reachable);
        if (start == Start::LoginWindow)
            return;
        type("LoginMenu", "UsernameInput", "ada");
        type("LoginMenu", "PasswordInput", "secret");
        ui().TryToLogin();
        engine().step(3);
        ASSERT_FALSE(ui().offline) << failMessage();
    }
    void openWindow(const WayBack& c) {
        for (const std::string& line : c.opens)
            ASSERT_EQ(run(line), (Json{{"ok", true}})) << line;
        engine().step();
        ASSERT_TRUE(window(c.window).activeInHierarchy()) << "not opened";
    }
};

TEST_P(WayBackTest, TheWindowIsLeftByItsButtonAndByTheBackKey) {
    const WayBack& c = GetParam();
    ASSERT_TRUE(c.button || c.backKey) << "a window without a way back";
    ASSERT_NO_FATAL_FAILURE(begin(c.start));
    if (c.button) {
        ASSERT_NO_FATAL_FAILURE(openWindow(c));
        GameObject& button = window(c.button);
        ASSERT_TRUE(button.activeInHierarchy()) << c.button << " is not on the screen";
        // A real tap at the button's centre: a window drawn over it would take the tap.
        ASSERT_EQ(run("tap-object " + button.path()), (Json{{"ok", true}}));
        engine().step();
        EXPECT_FALSE(window(c.window).activeInHierarchy()) << "left by " << c.button;
        EXPECT_TRUE(window(c.after).activeInHierarchy()) << c.after << " after " << c.button;
    }
    if (c.backKey) {
        // The scene again: a logged-in player stays logged in, an offline one chooses again.
        enter();
        if (c.start == Start::Offline)
            ui().StartOffline();
        ASSERT_NO_FATAL_FAILURE(openWindow(c));
        ASSERT_EQ(run("key Escape"), (Json{{"ok", true}}));
        EXPECT_FALSE(window(c.window).activeInHierarchy()) << "left by the back key";
        EXPECT_TRUE(window(c.after).activeInHierarchy()) << c.after << " after the back key";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WayBackTest, ::testing::ValuesIn(wayBacks()),
                         [](const auto& test) { return std::string(test.param.window); });

TEST_F(StartMenuTest, EveryWindowOfTheMenuIsInTheTableOfWaysBack) {
    open();
    std::set<std::string> windows;
    for (const char* holder : {"MenuWindows", "FailLayer"}) {
        GameObject& h = window(holder);
        for (int i = 0; i < h.childCount(); ++i)
            windows.insert(h.child(i)->name());
    }
    windows.insert("TeamMenu");
    windows.insert("TeamInspector");
    windows.erase("FailLayer");
    for (const WayBack& c : wayBacks())
        windows.erase(c.window);
    for (const std::string& exempt : kNoWayBack)
        windows.erase(exempt);
    // FailLayer's window sits one level down.
    windows.erase("FailWindow");
    EXPECT_TRUE(windows.empty()) << "windows with no listed way back: "
                                 << fmt::format("{}", fmt::join(windows, ", "));
}

TEST_F(StartMenuTest, ChallengeIsAnsweredOrDeclined) {
    backend.addAccount("ada", "secret", "Ada");
    open(Server::Reachable);
    type("LoginMenu", "UsernameInput", "ada");
    type("LoginMenu", "PasswordInput", "secret");
    ui().TryToLogin();
    engine().step(3);
    ASSERT_FALSE(ui().offline) << failMessage();
    ui().PlayerChallenged(ChallengeIssuedMessage{"c1", "p2", "Brann", "1", ""});
    ASSERT_TRUE(shown("ChallengedWindow"));
    ASSERT_EQ(run("tap-object " + window("DeclineButton").path()), (Json{{"ok", true}}));
    EXPECT_FALSE(shown("ChallengedWindow"));
    EXPECT_TRUE(shown("Buttons"));
}

// ---- windows that sit beside each other ------------------------------------------------------

// The title, the Back button and the Credits button stay visible beside every window; and the
// Credits window never shows over another window.
TEST_P(WayBackTest, TheWindowLeavesTheTitleAndTheCornerButtonsUncovered) {
    const WayBack& c = GetParam();
    if (std::string(c.window) == "FailWindow")
        GTEST_SKIP() << "a message shades the whole screen until it is closed";
    ASSERT_NO_FATAL_FAILURE(begin(c.start));
    ASSERT_NO_FATAL_FAILURE(openWindow(c));
    const ScreenRect own = screenRectOf(window(c.window));
    for (const char* beside : {"TitleBanner", "ReturnButton", "CreditsButton", "LogOutButton"}) {
        GameObject& b = window(beside);
        if (!b.activeInHierarchy())
            continue;
        EXPECT_FALSE(overlap(own, screenRectOf(b)))
            << c.window << " " << describe(own) << " covers " << beside << " "
            << describe(screenRectOf(b));
    }
    // Credits over the window: the window goes.
    if (window("CreditsButton").activeInHierarchy()) {
        ASSERT_EQ(run("tap-object " + window("CreditsButton").path()), (Json{{"ok", true}}));
        engine().step();
        EXPECT_TRUE(shown("CreditsMenu"));
        if (std::string(c.window) != "CreditsMenu") {
            EXPECT_FALSE(window(c.window).activeInHierarchy()) << "under the Credits window";
        }
    }
}

}  // namespace
}  // namespace kw::test
