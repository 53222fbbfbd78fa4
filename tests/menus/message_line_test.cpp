// The message line's look: a message fades a few seconds after it is pushed, a newer one takes
// its place, and the line is not drawn over a window nor where it would take taps.
#include "tests/match/shop_fixture.h"

#include "menus/text_animation.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/widget_rect.h"

namespace kw::test {
namespace {

constexpr const char* kLine = "/Main UI/MessageLine/MainText";

class MessageLineTest : public ShopTest {
protected:
    TextAnimation& line() { return *object(kLine).getComponent<TextAnimation>(); }
    // The line as drawn: its text's alpha (the interface draws a text of alpha 0 as nothing).
    float shown() { return object(kLine).getComponent<Text>()->visibleColor().a; }
    bool overlaps(const ScreenRect& a, const ScreenRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
};

TEST_F(MessageLineTest, AMessageStaysThreeSecondsFadesOutAndANewerOneStartsAgain) {
    startMatch();
    line().pushText("Not enough gold");
    engine().step();
    EXPECT_EQ(shown(), 1.0f);
    engine().advance(2.9);
    EXPECT_EQ(shown(), 1.0f) << "still there just before three seconds";
    engine().advance(0.3);
    EXPECT_GT(shown(), 0.0f);
    EXPECT_LT(shown(), 1.0f) << "fading";
    engine().advance(0.5);
    EXPECT_EQ(shown(), 0.0f) << "gone after the fade";
    EXPECT_EQ(message(), "Not enough gold") << "only the look fades: the text stays set";

    // A newer message shows at once and at full strength, and has its own three seconds.
    line().pushText("Not enough ore");
    EXPECT_EQ(shown(), 1.0f);
    engine().advance(2);
    line().pushText("Not enough gold and ore");
    engine().advance(2);
    EXPECT_EQ(message(), "Not enough gold and ore");
    EXPECT_EQ(shown(), 1.0f) << "the clock started again with the newer message";

    // Real time: under the paused single-player menu a message fades all the same.
    engine().clock().timeScale = 0;
    line().pushText("Changed team to Orcs and paid 200 ore");
    engine().advance(4);
    EXPECT_EQ(shown(), 0.0f);
}

TEST_F(MessageLineTest, TheLineHidesUnderAWindowItWouldOverlapAndShowsBesideOne) {
    startMatch();
    const ScreenRect lineRect = screenRectOf(object(kLine));
    // The fight runs in the middle of the screen; the line keeps clear of it.
    EXPECT_FALSE(lineRect.min.y < 540 + 200 && lineRect.max.y > 540 - 200)
        << "the line lies over the screen's centre";

    // The backdrop behind an open menu darkens the match, not the line: the line is drawn
    // after it (and before the windows).
    EXPECT_GT(object("/Main UI/MessageLine").transform().siblingIndex(),
              object("/Main UI/DisableAllMenusButton").transform().siblingIndex());
    EXPECT_LT(object("/Main UI/MessageLine").transform().siblingIndex(),
              object("/Main UI/InGameMenu").transform().siblingIndex());

    tap("/Main UI/ResourcePanel/SettingsButton");
    ASSERT_TRUE(object("/Main UI/InGameMenu/InGameMainMenu").activeInHierarchy());
    line().pushText("Not enough ore");
    engine().step();
    EXPECT_EQ(shown(), 0.0f) << "the main page covers the line's place";

    // The team page leaves the line's place free: its messages (a refused change) show there.
    tap("/Main UI/InGameMenu/InGameMainMenu/ChangeTeam");
    const ScreenRect page = screenRectOf(object("/Main UI/InGameMenu/TeamSelectMenu"));
    ASSERT_TRUE(object("/Main UI/InGameMenu/TeamSelectMenu").activeInHierarchy());
    EXPECT_FALSE(overlaps(page, lineRect));
    tap("/Main UI/InGameMenu/TeamSelectMenu/OrcsSingle");
    engine().step();
    EXPECT_EQ(message(), "The Orcs team is locked: unlock it in the store");
    EXPECT_EQ(shown(), 1.0f);

    // Every window the line names either hides it or leaves its place free when shown.
    for (const std::string& name : line().windows) {
        SCOPED_TRACE(name);
        GameObject& window = object("/Main UI/" + name);
        const bool wasActive = window.activeSelf();
        window.setActive(true);
        line().pushText("Not enough gold");
        engine().step();
        if (overlaps(screenRectOf(window), lineRect)) {
            EXPECT_EQ(shown(), 0.0f);
        }
        window.setActive(wasActive);
    }

    // The line takes no taps: what lies under it is hit.
    line().pushText("Not enough gold");
    engine().step();
    for (Graphic* hit : runtime->pointer().widgetsAt(lineRect.center()))
        EXPECT_NE(&hit->gameObject(), &object(kLine));
}

}  // namespace
}  // namespace kw::test
