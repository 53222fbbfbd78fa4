// Every screen of the game at the larger text sizes: each text grows inside its own box, so two
// texts that stand apart at normal size stand apart at every size, and none leaves its box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/text_layout.h"
#include "platform/render/ui_atlas.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/text_scale.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"
#include "tests/console_game.h"

namespace kw {
namespace {

struct Screen {
    const char* name;
    std::vector<std::string> lines;  // console commands that open it, after the scene
};

// The text of a widget laid out at a scale: its line boxes' union on the canvas, and its place in
// the drawing order.
struct Placed {
    std::string path;
    ScreenRect box, bounds;
    size_t order;
};
// A picture that hides what was drawn before it: nearly opaque.
struct Cover {
    ScreenRect rect;
    size_t order;
};
constexpr float kOpaque = 0.8f;

// Shared edges count as inside, so a rectangle contains itself.
bool contains(const ScreenRect& outer, const ScreenRect& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.max.x >= inner.max.x &&
           outer.max.y >= inner.max.y;
}

// Both axes must overlap: a text ending at x = 50 and one starting at 49.5 share half a unit and
// pass as apart. Rectangles with a gap give a negative difference, which also fails the test.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
    // Touching edges and rounding do not count: a pixel of overlap at least.
    return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > 1.0f &&
           std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > 1.0f;
}

// Climbs to the root first, so names come out root to leaf with a leading slash, in the form
// "/Main UI/ResourcePanel".
std::string pathOf(const GameObject& o) {
    return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : "/" + o.name();
}

class TextSizeScreensTest : public test::ConsoleGameTest,
                            public ::testing::WithParamInterface<Screen> {
protected:
    // The atlas is built once and shared by all the screens. release() hands it to the raw static
    // pointer, so TearDownTestSuite has to delete it. A failed build leaves the pointer null and
    // the reason in atlasError_.
    static void SetUpTestSuite() {
        std::string error;
        atlas_ = UiAtlas::build(kInterfaceFontPath, kInterfaceBoldFontPath, error).release();
        atlasError_ = error;
    }
    static void TearDownTestSuite() {
        delete atlas_;
        atlas_ = nullptr;
    }
    // The skip returns before the base SetUp, so no game is started without a font, and walk can
    // dereference atlas_ unchecked.
    void SetUp() override {
        if (!atlas_)
            GTEST_SKIP() << "no interface font: " << atlasError_;
        ConsoleGameTest::SetUp();
    }

    // Every shown text of the root canvases, and the pictures that cover them, as the interface
    // batch walks them.
    void walk(const GameObject& o, ScreenRect parent, bool root, float scale,
              std::vector<Placed>& out) {
        // Leaving here drops the whole subtree, as does the zero alpha below.
        if (!o.activeInHierarchy())
            return;
        ScreenRect rect = parent;
        // A canvas root keeps the rectangle it was given, even if it has a WidgetRect. An object
        // without one hands its parent's rectangle on to its children.
        if (!root)
            if (const WidgetRect* r = o.getComponent<WidgetRect>())
                rect = r->rectIn(parent);
        const float alpha = groupStateOf(o).alpha;
        if (alpha <= 0.0f)
            return;
        // The picture takes its number before the text of the same object, so a background never
        // counts as covering its own label.
        if (const Image* image = o.getComponent<Image>();
            image && image->isActiveAndEnabled() && image->color.a * alpha >= kOpaque)
            covers_.push_back({rect, order_++});
        if (const Text* text = o.getComponent<Text>();
            text && text->isActiveAndEnabled() && !text->text.empty() && text->color.a > 0) {
            // layout_ is scratch space that the next text overwrites; its bounds are copied out
            // straight away.
            layoutScaledText(*atlas_, text->text, static_cast<float>(text->fontSize), scale, rect,
                             text->alignment, layout_);
            out.push_back({pathOf(o), rect, layout_.bounds, order_++});
        }
        // Children come after their parent, so order_ grows in drawing order and a later entry in
        // the list lies on top of an earlier one.
        for (Transform* child : o.transform().children())
            walk(child->gameObject(), rect, false, scale, out);
    }
    std::vector<Placed> texts(float scale) {
        std::vector<Placed> out;
        std::vector<Canvas*> canvases;
        // Covers and numbering start afresh, so covers_ belongs to the latest call and
        // seenTogether must be given texts from that same call.
        covers_.clear();
        order_ = 0;
        for (GameObject* root : runtime->engine().liveRoots())
            root->getComponentsInChildren<Canvas>(canvases);
        // Nested canvases are not started from here: walk reaches them through their parents, and
        // starting them too would list their texts twice.
        for (Canvas* c : canvases)
            if (c->isActiveAndEnabled() && c->isRoot())
                walk(c->gameObject(), kReferenceCanvasRect, true, scale, out);
        return out;
    }
    // Two texts that overlap where a picture drawn after the first hides it: not seen together.
    bool seenTogether(const Placed& first, const Placed& second) const {
        // The area shared by both texts. One picture must contain all of it; a partly hidden
        // overlap still counts as seen. A picture drawn after both texts hides them as well.
        const ScreenRect both{glm::max(first.bounds.min, second.bounds.min),
                              glm::min(first.bounds.max, second.bounds.max)};
        for (const Cover& c : covers_)
            if (c.order > first.order && contains(c.rect, both))
                return false;
        return true;
    }

    static inline UiAtlas* atlas_ = nullptr;
    static inline std::string atlasError_;
    TextLayout layout_;
    std::vector<Cover> covers_;
    size_t order_ = 0;
};

TEST_P(TextSizeScreensTest, LargerTextStaysInItsBoxAndClearOfTheOthers) {
    for (const std::string& line : GetParam().lines) {
        Json answer = console->execute(line);
        ASSERT_FALSE(answer.contains("error")) << line << " -> " << answer.dump();
    }
    // The baseline for the comparisons below, which pair texts by index. That works because walk
    // chooses texts by state that does not depend on the scale.
    const std::vector<Placed> normal = texts(1.0f);
    ASSERT_GT(normal.size(), 3u) << "the screen shows its texts";
    for (size_t step = 1; step < kTextScales.size(); ++step) {
        SCOPED_TRACE(fmt::format("text size {}", step));
        const std::vector<Placed> larger = texts(kTextScales[step]);
        // Must stop the test on a mismatch, since normal[i] is read for each index of larger.
        ASSERT_EQ(larger.size(), normal.size());
        int grown = 0;
        for (size_t i = 0; i < larger.size(); ++i) {
            const Placed& a = larger[i];
            // Growth is judged by the height of the whole block, so a text that wraps onto another
            // line counts too. A rise of half a unit or less is taken as rounding.
            if (a.bounds.size().y > normal[i].bounds.size().y + 0.5f) {
                ++grown;
                // A text that grows stays inside its box (one that overflows it at normal size
                // keeps that size and place).
                EXPECT_GE(a.bounds.min.x, a.box.min.x - 0.5f) << a.path;
                EXPECT_LE(a.bounds.max.x, a.box.max.x + 0.5f) << a.path;
                EXPECT_GE(a.bounds.min.y, a.box.min.y - 0.5f) << a.path;
                EXPECT_LE(a.bounds.max.y, a.box.max.y + 0.5f) << a.path;
            }
            // Each pair is checked once, with the earlier drawn text first as seenTogether
            // expects. Texts that did not grow take part too, as a neighbour may run into them.
            // Pairs already overlapping at normal size are excused.
            for (size_t j = i + 1; j < larger.size(); ++j)
                EXPECT_FALSE(overlap(a.bounds, larger[j].bounds) &&
                             !overlap(normal[i].bounds, normal[j].bounds) &&
                             seenTogether(a, larger[j]))
                    << a.path << " runs into " << larger[j].path;
        }
        // Without this, a scale that had no effect would pass every check above.
        EXPECT_GT(grown, 0) << "some text has room to grow";
    }
}

const std::vector<std::string> kMenu = {"scene StartScene", "advance 1",
                                        "call StartGameMenu.UI.StartOffline"};
// Works on a copy, so kMenu stays as it is for the other screens. "ActivateHelpWindow" gives five
// commands: the three of kMenu, the call, and an advance before the texts are measured.
std::vector<std::string> menuWith(const char* operation) {
    std::vector<std::string> lines = kMenu;
    lines.push_back(std::string("call StartGameMenu.UI.") + operation);
    lines.push_back("advance 0.3");
    return lines;
}
// The order matters: the scene is loaded before the calls and the drag that act on its objects.
// The quotes keep the card's path, which has spaces, apart from the slot's path after it.
const std::vector<std::string> kBuild = {
    "seed 7",
    "scene GameScene",
    "call TeamChanger.ChangeTeam.changeToHuman",
    "call StartGameMenu.StartSettingsScript.StartGame",
    "advance 1.5",
    "drag-object \"/Main UI/Build Overlay/Cards/Fronts/0/Card\" /BuildGrid/Slot1",
    "advance 1"};
// Appends to a copy of the seven shared commands, so KingScreen runs nine.
std::vector<std::string> buildThen(std::vector<std::string> more) {
    std::vector<std::string> lines = kBuild;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The names become part of the test names, so they must be unique and free of spaces. EndWindow
// switches its object on directly instead of playing a match to its end.
INSTANTIATE_TEST_SUITE_P(
    Screens, TextSizeScreensTest,
    ::testing::Values(
        Screen{"Login", {"scene StartScene", "advance 1"}}, Screen{"Start", kMenu},
        Screen{"Settings", menuWith("ActivateSettingsWindows")},
        Screen{"Help", menuWith("ActivateHelpWindow")},
        Screen{"Credits", menuWith("ActivateCreditsWindow")},
        Screen{"Contact", menuWith("ActivateContactWindow")},
        Screen{"DataPolicy", menuWith("ActivateDataPolicy")},
        Screen{"Leaderboard", menuWith("ActivateLeaderboardWindow")},
        Screen{"Store", menuWith("ActivateStoreWindow")},
        Screen{"Teams", menuWith("ActivateTeamMenu")},
        Screen{"PlayGame", menuWith("ActivatePlayGameWindow")},
        Screen{"Difficulty", menuWith("ActivateDifficultyWindow")},
        Screen{"MatchSetup", {"scene GameScene", "advance 0.5"}}, Screen{"BuildScreen", kBuild},
        Screen{"KingScreen", buildThen({"swipe up", "advance 1.5"})},
        Screen{"WorkerScreen", buildThen({"swipe right", "advance 1.5"})},
        Screen{"PauseMenu",
               buildThen({"call /Main UI/ResourcePanel/SettingsButton.MenuButtonActions."
                          "ToggleMainMenu",
                          "advance 0.5"})},
        Screen{"TeamPage",
               buildThen({"call /Main UI/ResourcePanel/SettingsButton.MenuButtonActions.TeamSelect",
                          "advance 0.5"})},
        Screen{"EndWindow", buildThen({"set /Main UI/GameOverSinglePlayer.GameObject.active true",
                                       "advance 0.5"})}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace kw
