// What the player sees on each camera screen: the build overlay's cards, the start-the-wave-now
// button's face and the resource bar's numbers.
#include <vector>

#include "match_fixture.h"

#include "platform/ui/widget_rect.h"

namespace kw::test {
namespace {

class ScreenPanelsTest : public MatchTest {
protected:
    // The trigger picks the screen, and the 1.6 s advanced outlast the camera time of 1.5 s set
    // here, so the move is over on return.
    void moveCamera(const char* trigger) {
        animator("/Main Camera").setTrigger(trigger);
        flow().CameraMoveTime(1.5f);
        engine().advance(1.6);
    }
    bool cardsShown() {
        return object("/Main UI/Build Overlay/Cards").activeInHierarchy() &&
               object("/Main UI/Build Overlay/Prices").activeInHierarchy();
    }
};

TEST_F(ScreenPanelsTest, TheCardsShowOnlyOnTheBuildScreen) {
    EXPECT_FALSE(cardsShown()) << "no cards under the match setup";
    startMatch();
    engine().advance(1.1);
    EXPECT_TRUE(cardsShown());
    struct Screen {
        const char* away;
        const char* back;
    };
    // Each pair leaves the build screen and comes back by the opposite swipe, so the next pair
    // starts from the same place.
    for (const Screen& s : {Screen{"SwipeUp", "SwipeDown"}, Screen{"SwipeRight", "SwipeLeft"},
                            Screen{"SwipeLeft", "SwipeRight"}}) {
        moveCamera(s.away);
        // Confirms that the camera really left; otherwise hidden cards would say nothing about the
        // screen it went to.
        EXPECT_NE(object("/Main Camera").transform().position(), flow().buildCameraPos) << s.away;
        EXPECT_FALSE(cardsShown()) << s.away;
        moveCamera(s.back);
        EXPECT_TRUE(cardsShown()) << s.back;
    }
}

TEST_F(ScreenPanelsTest, TheNextWaveButtonShowsItsFaceOnlyAfterASwipeDown) {
    startMatch();
    engine().advance(1.1);
    GameObject& face = object("/Main UI/NextWaveBtn/Look");
    EXPECT_FALSE(face.activeInHierarchy());
    // Standing on the build screen for 1.1 s did not show the face; it takes this flag as well.
    flow().NextWaveSwipe(true);
    flow().CameraMoveTime(1.5f);
    engine().advance(0.5);
    EXPECT_TRUE(face.activeInHierarchy());
    moveCamera("SwipeUp");
    EXPECT_FALSE(face.activeInHierarchy()) << "it goes with the build screen";
}

TEST_F(ScreenPanelsTest, TheResourceBarNumbersDoNotOverlap) {
    startMatch();
    const std::string bar = "/Main UI/ResourcePanel/";
    std::vector<ScreenRect> rects;
    for (const char* path : {"GoldNumberText", "WoodNumberText", "WorkerText", "IncomeText",
                             "NetworthText", "WaveInfo/MinionsLeft", "WaveInfo/WaveNumberText",
                             "WaveInfo/MinionsLeftText", "WaveInfo/SpawnText/Countdown"})
        rects.push_back(screenRectOf(object(bar + path)));
    const ScreenRect panel = screenRectOf(object("/Main UI/ResourcePanel"));
    for (size_t i = 0; i < rects.size(); ++i) {
        const ScreenRect& a = rects[i];
        // A text without width could lie inside the bar and overlap nothing, and so pass the
        // checks below without being visible.
        EXPECT_GT(a.size().x, 0) << i;
        EXPECT_TRUE(a.min.x >= panel.min.x && a.min.y >= panel.min.y && a.max.x <= panel.max.x &&
                    a.max.y <= panel.max.y)
            << i << " lies inside the bar";
        // Starting at i + 1 compares each pair once: 9 rectangles give 36 pairs.
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const ScreenRect& b = rects[j];
            // Two upright rectangles are apart when one ends before the other begins on either
            // axis. A shared edge is allowed: x from 0 to 40 and x from 40 to 80 pass, whatever
            // their heights.
            const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y ||
                               b.max.y <= a.min.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

}  // namespace
}  // namespace kw::test
