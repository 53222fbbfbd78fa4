// Every text of every screen readable at 1280x720: a cap height of at least 14 pixels and a
// contrast of at least 4.5:1 against what is drawn behind it, read from the quads the interface
// batch makes for the screen as the player reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "menus/text_animation.h"
#include "menus/ui.h"
#include "platform/core/engine.h"
#include "platform/render/readability.h"
#include "platform/render/ui_atlas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"
#include "tests/console_game.h"
#include "tests/menus/start_menu_fixture.h"
#include "tests/screen_rects.h"
#include "tutorial/tutorial.h"
#include "tutorial/tutorial_manager.h"
#include "units/base_behaviour.h"

namespace kw::test {
namespace {

constexpr float kWindowHeight = 720.0f;
constexpr float kMinCapHeight = 14.0f;  // window pixels at 1280x720
constexpr double kMinContrast = 4.5;

// What the scene shows where no widget covers it: the sky, the grass, the sand of the lane and
// the mine's earth, as the screenshots of the menus and the match screens show them.
const glm::vec3 kScene[] = {
    {0.44f, 0.63f, 0.89f},  // sky
    {0.72f, 0.84f, 0.94f},  // sky at the horizon
    {0.42f, 0.69f, 0.37f},  // grass
    {0.91f, 0.81f, 0.60f},  // lane sand
    {0.87f, 0.85f, 0.80f},  // the King's courtyard
    {0.55f, 0.45f, 0.36f},  // the mine's earth
};

std::string pathOf(const GameObject& o) {
    std::string path = o.name();
    for (const GameObject* p = o.parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return "/" + path;
}

std::string hex(glm::vec3 c) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return fmt::format("#{:02x}{:02x}{:02x}", b(c.r), b(c.g), b(c.b));
}

// The atlas is the game's own, built once: the glyph metrics and texels the window draws with.
const UiAtlas& atlas() {
    static std::unique_ptr<UiAtlas> built = [] {
        std::string error;
        auto a = UiAtlas::build(kInterfaceFontPath, kInterfaceBoldFontPath, error);
        if (!a)
            throw std::runtime_error(error);
        return a;
    }();
    return *built;
}

// Reads the engine's canvases as the window would draw them now and lists the texts that break
// a rule, one line each.
std::vector<std::string> unreadable(const Engine& engine) {
    UiBatch batch(atlas());
    batch.recordTexts(true);
    batch.addCanvases(engine);
    std::vector<TextReading> readings;
    readTexts(batch, kScene, kWindowHeight, readings);
    std::vector<std::string> found;
    for (const TextReading& r : readings) {
        if (r.hidden())
            continue;
        const GameObject& o = *r.text->object;
        std::string what = fmt::format("{} \"{}\"", pathOf(o), o.getComponent<Text>()->text);
        if (r.capHeight < kMinCapHeight)
            found.push_back(fmt::format("{}: cap height {:.1f} px (font {})", what, r.capHeight,
                                        r.text->fontSize));
        if (r.contrast < kMinContrast)
            found.push_back(fmt::format("{}: contrast {:.2f} ({} on {})", what, r.contrast,
                                        hex(r.color), hex(r.behind)));
    }
    return found;
}

// Whether the screen draws a text below `window`: a window checked shows at least one.
bool showsTextBelow(const Engine& engine, const GameObject& window) {
    UiBatch batch(atlas());
    batch.recordTexts(true);
    batch.addCanvases(engine);
    for (const DrawnText& t : batch.texts())
        for (const GameObject* o = t.object; o; o = o->parent())
            if (o == &window)
                return true;
    return false;
}

// Collects what every screen a test reaches breaks, so that one run lists them all.
class Findings {
public:
    // Checks the screen as it is drawn now; a screen that shows no text at all is a fault of
    // the way the test reached it.
    void check(const Engine& engine, const std::string& screen) {
        UiBatch batch(atlas());
        batch.recordTexts(true);
        batch.addCanvases(engine);
        EXPECT_FALSE(batch.texts().empty()) << screen << " shows no text";
        for (const std::string& line : unreadable(engine))
            lines_.push_back(screen + ": " + line);
        ++screens_;
    }
    void expectNone() const {
        std::string all;
        for (const std::string& f : lines_)
            all += f + "\n";
        EXPECT_TRUE(lines_.empty())
            << lines_.size() << " unreadable texts on " << screens_ << " screens:\n"
            << all;
    }

private:
    std::vector<std::string> lines_;
    int screens_ = 0;
};

// The game driven through the console as the player's input drives it, its findings gathered.
class ReadabilityTest : public ConsoleGameTest {
protected:
    ReadabilityTest() { runtimeOptions.seed = 7; }

    void check(const std::string& screen) { findings.check(engine(), screen); }

    Findings findings;
};

// Each window of the main menu, opened from the main menu as its button opens it.
TEST_F(ReadabilityTest, EveryWindowOfTheMainMenu) {
    const struct {
        const char* screen;
        void (UI::*open)();
    } windows[] = {
        {"main menu", nullptr},
        {"play menu", &UI::ActivatePlayGameWindow},
        {"settings", &UI::ActivateSettingsWindows},
        {"help", &UI::ActivateHelpWindow},
        {"credits", &UI::ActivateCreditsWindow},
        {"contact", &UI::ActivateContactWindow},
        {"data policy", &UI::ActivateDataPolicy},
        {"teams", &UI::ActivateTeamMenu},
        {"team inspector", &UI::ActivateTeamInspector},
        {"local highscores", &UI::ActivateLeaderboardWindow},
        {"store offline (the message window)", &UI::ActivateStoreWindow},
    };
    ok("scene StartScene");
    ok("advance 4");
    check("login");
    object(kMenu).getComponent<UI>()->SetCreateAccountActive();
    ok("advance 1");
    check("create account");
    for (const auto& w : windows) {
        ok("scene StartScene");
        ok("advance 4");
        tap(std::string(kMenu) + "/MenuWindows/LoginMenu/OfflineButton");
        ok("advance 1");
        if (w.open)
            (object(kMenu).getComponent<UI>()->*w.open)();
        ok("advance 1");
        check(w.screen);
    }
    findings.expectNone();
}

// The windows that need the back-end, signed in to the stand-in one.
class OnlineReadabilityTest : public StartMenuTest {
protected:
    void signIn() {
        backend.addAccount("ada", "secret", "Ada").diamonds = 1500;
        open(Server::Reachable);
        type("LoginMenu", "UsernameInput", "ada");
        type("LoginMenu", "PasswordInput", "secret");
        ui().TryToLogin();
        engine().step(4);
        ASSERT_FALSE(ui().offline) << failMessage();
    }
    // Opens a window by the menu's own steps and checks the screen once it shows.
    void show(const std::string& screen, const char* windowName,
              std::initializer_list<void (UI::*)()> steps) {
        for (auto step : steps)
            (ui().*step)();
        engine().advance(1);
        ASSERT_TRUE(window(windowName).activeInHierarchy()) << screen << ": " << failMessage();
        findings.check(engine(), screen);
    }
    Findings findings;
};

TEST_F(OnlineReadabilityTest, EveryWindowOfTheMainMenuSignedIn) {
    signIn();
    show("main menu, signed in", "Buttons", {});
    show("online play", "MultiplayerMenu",
         {&UI::ActivatePlayGameWindow, &UI::ActivateMultiplayerWindow});
    show("online difficulty", "DifficultyWindow", {&UI::ActivateDifficultyWindow});
    show("friends", "FriendsWindow", {&UI::Return, &UI::ActivateFriendsWindow});
    show("find friends", "FindFriendsWindow", {&UI::ActivateFindFriendsWindow});
    enter();
    show("store", "StoreMenu", {&UI::ActivateStoreWindow});
    show("store teams", "BuyTeamBtns", {&UI::ActivateStoreTeamWindow});
    enter();
    show("leaderboard", "LeaderboardMenu", {&UI::ActivateLeaderboardWindow});
    findings.expectNone();
}

// The match's setup, its screens in the build phase and in a wave, its windows and its end.
TEST_F(ReadabilityTest, EveryScreenOfTheMatch) {
    ok("scene GameScene");
    ok("advance 1");
    check("setup: difficulty");
    tap(std::string(kMenu) + "/DifficultyChooser/Normal");
    ok("advance 0.5");
    check("setup: team");
    tap(std::string(kMenu) + "/TeamChooser/Humans");
    ok("advance 1.5");
    check("build screen");
    ok(R"(drag-object "/Main UI/Build Overlay/Cards/Fronts/0/Card" /BuildGrid/Slot1)");
    ok("advance 0.5");
    check("build screen, a unit bought");
    tap("/Main UI/Build Overlay/Cards/Fronts/3/Card");
    ok("advance 0.5");
    check("build screen, a unit's information");
    ok("tap 960 760");
    tap("/BuildGrid/Slot1");
    ok("advance 0.5");
    check("build screen, the upgrade list");
    ok("tap 960 760");
    ok("advance 0.5");
    tap("/Main UI/NextWaveBtn");
    ok("advance 1");
    check("build screen, a wave");
    ok("swipe up");
    ok("advance 1.5");
    check("king screen");
    ok("swipe down");
    ok("advance 1.5");
    ok("swipe right");
    ok("advance 1.5");
    check("worker screen");
    tap("/Main UI/ResourcePanel/SettingsButton");
    ok("advance 0.5");
    check("in-match menu");
    const std::string menu = "/Main UI/InGameMenu/InGameMainMenu/";
    tap(menu + "Restart");
    ok("advance 0.5");
    ASSERT_TRUE(object("/Main UI/ConfirmWindowRestart").activeInHierarchy());
    check("restart question");
    tap("/Main UI/ConfirmWindowRestart/No");
    tap(menu + "MainMenu");
    ok("advance 0.5");
    ASSERT_TRUE(object("/Main UI/ConfirmWindowSinglePlayer").activeInHierarchy());
    check("main menu question");
    tap("/Main UI/ConfirmWindowSinglePlayer/No");
    tap(menu + "ChangeTeam");
    ok("advance 0.5");
    ASSERT_TRUE(object("/Main UI/InGameMenu/TeamSelectMenu").activeInHierarchy());
    check("team page");
    tap("/Main UI/ResourcePanel/SettingsButton");
    ok("advance 0.5");
    // The King falls: the end window sums the match up.
    auto* king = object("/King").getComponent<BaseBehaviour>();
    king->Hitpoint(0.0f);
    king->OnDeath(nullptr);
    ok("advance 1");
    ASSERT_TRUE(object("/Main UI/GameOverSinglePlayer").activeSelf());
    check("end window");
    // The windows of an online match, shown by hand over the same lane: the chat and the end
    // screen's window.
    object("/Main UI/GameOverSinglePlayer").setActive(false);
    for (const char* window : {"/Main UI/ChatPanel/ChatWindow", "/Main UI/GameOverScreen"}) {
        object(window).setActive(true);
        ok("advance 0.5");
        EXPECT_TRUE(showsTextBelow(engine(), object(window))) << window;
        check(window);
        object(window).setActive(false);
    }
    findings.expectNone();
}

// Where the message line is drawn on a screen: the box round its glyphs, or none while it is
// hidden.
std::optional<ScreenRect> drawnLine(const Engine& engine) {
    UiBatch batch(atlas());
    batch.recordTexts(true);
    batch.addCanvases(engine);
    for (const DrawnText& t : batch.texts()) {
        if (t.object->name() != "MainText")
            continue;
        ScreenRect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (size_t i = t.firstIndex; i < t.endIndex; ++i) {
            box.min = glm::min(box.min, batch.vertices()[batch.indices()[i]].position);
            box.max = glm::max(box.max, batch.vertices()[batch.indices()[i]].position);
        }
        return box;
    }
    return std::nullopt;
}

// The longest message the match pushes, on each screen with its panels and windows open: the
// line is either hidden or clear of every panel shown and of the middle of the screen, where
// the fight is.
TEST_F(ReadabilityTest, TheMessageLineKeepsClearOfWindowsPanelsAndTheFight) {
    const std::string longest = "Can not change back to a team previously played the same game";
    const ScreenRect fight{{480.0f, 270.0f}, {1440.0f, 810.0f}};
    ok("scene GameScene");
    ok("advance 1");
    tap(std::string(kMenu) + "/DifficultyChooser/Normal");
    tap(std::string(kMenu) + "/TeamChooser/Humans");
    ok("advance 1.5");
    auto* line = object("/Main UI/MessageLine/MainText").getComponent<TextAnimation>();
    // The line's own windows (some belong to online matches only), then the panels of the
    // screens, which every single-player match has.
    std::vector<std::string> panels = line->windows;
    for (const char* p : {"InfoPanel", "SendOverlay/SendPanel/Silhouettes",
                          "WorkerPanel/BuyWorkerBtn", "WorkerPanel/UpgradeWorkersBtn",
                          "KingUpgradeBtns/KingOverlay/UpgradeButtons/HitpointsBtn",
                          "KingUpgradeBtns/KingOverlay/UpgradeButtons/DamageBtn",
                          "KingUpgradeBtns/KingOverlay/UpgradeButtons/RegenBtn", "Build Overlay",
                          "ResourcePanel", "NextWaveBtn"}) {
        EXPECT_NE(object("/Main UI").findChild(p), nullptr) << p;
        panels.push_back(p);
    }
    int shown = 0;
    auto checkLine = [&](const std::string& screen) {
        SCOPED_TRACE(screen);
        line->pushText(longest, {Currency::Ore});
        engine().step();
        const std::optional<ScreenRect> box = drawnLine(engine());
        if (!box)
            return;
        ++shown;
        EXPECT_FALSE(overlap(*box, fight)) << "over the fight";
        for (const std::string& name : panels) {
            GameObject* panel = object("/Main UI").findChild(name);
            if (!panel || !panel->activeInHierarchy() || groupStateOf(*panel).alpha <= 0.0f)
                continue;
            EXPECT_FALSE(overlap(*box, screenRectOf(*panel))) << "over " << name;
        }
    };
    checkLine("build screen");
    tap("/Main UI/Build Overlay/Cards/Fronts/3/Card");
    ok("advance 0.5");
    checkLine("build screen with a unit's information");
    ok("tap 960 760");
    ok("swipe up");
    ok("advance 1.5");
    checkLine("king screen");
    ok("swipe down");
    ok("advance 1.5");
    ok("swipe right");
    ok("advance 1.5");
    checkLine("worker screen");
    tap("/Main UI/ResourcePanel/SettingsButton");
    ok("advance 0.5");
    checkLine("in-match menu");
    EXPECT_GE(shown, 4) << "the line shows on the screens without a window over its place";
}

// In the tutorial the dialogue and the hint sit at the top beside the bar; the line keeps to the
// room between them at every step.
TEST_F(ReadabilityTest, TheTutorialsMessageLineKeepsClearOfItsDialogueAndHint) {
    std::ifstream script(std::filesystem::path(KW_SOURCE_DIR) / "scripts" / "tutorial.console");
    ASSERT_TRUE(script) << "scripts/tutorial.console";
    const std::string longest = "Can not change back to a team previously played the same game";
    const ScreenRect fight{{480.0f, 270.0f}, {1440.0f, 810.0f}};
    std::set<int> read;
    int shown = 0;
    std::string line;
    while (std::getline(script, line)) {
        const Json answer = run(line);
        ASSERT_FALSE(answer.contains("error")) << line << " -> " << answer.dump();
        const Tutorial* step = TutorialManager::currentTutorial.get();
        const bool timePassed = line.rfind("advance", 0) == 0 || line.rfind("step", 0) == 0;
        if (!step || read.count(step->order) || !timePassed)
            continue;
        read.insert(step->order);
        SCOPED_TRACE(step->gameObject().name());
        GameObject* text = engine().findAny("/Main UI/MessageLine/MainText");
        ASSERT_NE(text, nullptr);
        text->getComponent<TextAnimation>()->pushText(longest);
        const std::optional<ScreenRect> box = drawnLine(engine());
        if (!box)
            continue;
        ++shown;
        EXPECT_FALSE(overlap(*box, fight)) << "over the fight";
        for (const char* name : {"/Main UI/Tutorial/TutorialDialogue", "/Main UI/Tutorial/HintSign",
                                 "/Main UI/ResourcePanel"}) {
            GameObject& panel = object(name);
            if (panel.activeInHierarchy() && groupStateOf(panel).alpha > 0.0f) {
                EXPECT_FALSE(overlap(*box, screenRectOf(panel))) << "over " << name;
            }
        }
    }
    EXPECT_GT(shown, 10) << "the line showed at most steps";
}

// The tutorial as a new player plays it: each step is read once it has had a moment to show.
TEST_F(ReadabilityTest, EveryStepOfTheTutorial) {
    std::ifstream script(std::filesystem::path(KW_SOURCE_DIR) / "scripts" / "tutorial.console");
    ASSERT_TRUE(script) << "scripts/tutorial.console";
    std::set<int> read;
    std::string line;
    while (std::getline(script, line)) {
        const Json answer = run(line);
        ASSERT_FALSE(answer.contains("error")) << line << " -> " << answer.dump();
        const Tutorial* step = TutorialManager::currentTutorial.get();
        const bool timePassed = line.rfind("advance", 0) == 0 || line.rfind("step", 0) == 0;
        if (!step || read.count(step->order) || !timePassed)
            continue;
        read.insert(step->order);
        check(fmt::format("tutorial step {} ({})", step->order, step->gameObject().name()));
    }
    EXPECT_GT(read.size(), 10u) << "the script went through the tutorial's steps";
    findings.expectNone();
}

// The checker itself, on a known pair: it must catch a dark red price on a slate card and pass
// the same price in a light colour.
TEST(ReadabilityCheckTest, ContrastFollowsTheStandardFormula) {
    EXPECT_NEAR(contrastRatio({1, 1, 1}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {1, 1, 1}), 21.0, 1e-9) << "order does not matter";
    // #767676 on white is the lightest grey that reaches 4.5.
    EXPECT_GT(contrastRatio(glm::vec3(0x76 / 255.0f), {1, 1, 1}), 4.5);
    EXPECT_LT(contrastRatio(glm::vec3(0x77 / 255.0f), {1, 1, 1}), 4.5);
}

TEST(ReadabilityCheckTest, TheColourBehindATextIsWhatIsDrawnBeforeItAndTheSceneWhereNothingIs) {
    Engine engine;
    registerUiComponents(engine.types());
    // A slate card at the left; a dark red price half on the card, half on the bare scene; a
    // white label covered by a black panel drawn after it; a big white title on the card.
    auto widget = [](const char* name, const char* rect, const std::string& graphic) {
        return fmt::format(
            R"({{"name": "{}", "components": [{{"type": "WidgetRect", "anchorMin": [0, 0],
                "anchorMax": [0, 0], {}}}, {}]}})",
            name, rect, graphic);
    };
    const std::string objects = fmt::format(
        R"([{{"name": "Canvas", "components": [{{"type": "Canvas"}}], "children": [{}, {}, {}, {}, {}]}}])",
        widget("Card", R"("offsetMin": [0, 0], "offsetMax": [400, 300])",
               R"({"type": "Image", "color": [0.2, 0.24, 0.3, 1]})"),
        widget("Price", R"("offsetMin": [300, 0], "offsetMax": [520, 100])",
               R"({"type": "Text", "text": "20", "fontSize": 40, "alignment": "Center",
                   "color": [0.55, 0.1, 0.1, 1]})"),
        widget("Label", R"("offsetMin": [600, 0], "offsetMax": [900, 100])",
               R"({"type": "Text", "text": "Hidden", "fontSize": 40, "color": [1, 1, 1, 1]})"),
        widget("Cover", R"("offsetMin": [580, 0], "offsetMax": [920, 120])",
               R"({"type": "Image", "color": [0, 0, 0, 1]})"),
        widget("Title", R"("offsetMin": [0, 150], "offsetMax": [400, 300])",
               R"({"type": "Text", "text": "Title", "fontSize": 24, "color": [1, 1, 1, 1]})"));
    engine.loadSceneFromJson(Json::parse(R"({"objects": )" + objects + "}"), "Check");
    engine.step();

    UiBatch batch(atlas());
    batch.recordTexts(true);
    batch.addCanvases(engine);
    ASSERT_EQ(batch.texts().size(), 3u);
    std::vector<TextReading> readings;
    const glm::vec3 sand[] = {{0.91f, 0.81f, 0.60f}};
    readTexts(batch, sand, kWindowHeight, readings);
    ASSERT_EQ(readings.size(), 3u);
    const TextReading &price = readings[0], &label = readings[1], &title = readings[2];
    EXPECT_EQ(price.text->object->name(), "Price");
    // The worse half of the price is the one on the slate card: 1.5:1 at most.
    EXPECT_LT(price.contrast, 1.6);
    EXPECT_NEAR(price.behind.b, 0.3f, 0.01f);
    EXPECT_FALSE(price.hidden());
    EXPECT_TRUE(label.hidden()) << "the black panel drawn after it covers the label";
    EXPECT_GT(title.contrast, 10.0) << "white on slate";
    // DejaVu's cap height is 0.729 em and its line 1.164 em; the canvas is drawn at 2/3 size.
    EXPECT_NEAR(price.capHeight, 40 * 0.729f / 1.164f * 2 / 3, 0.3f);
    EXPECT_NEAR(title.capHeight, 24 * 0.729f / 1.164f * 2 / 3, 0.3f);
    EXPECT_LT(title.xHeight, title.capHeight);
}

}  // namespace
}  // namespace kw::test
