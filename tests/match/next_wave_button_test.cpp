// The next-wave button of the build screen from the first build phase on: a match started from
// the main menu and its setup menu offers it at once, before the camera has ever moved.
#include "shop_fixture.h"

namespace kw::test {
namespace {

using NextWaveButtonTest = ShopTest;

TEST_F(NextWaveButtonTest, TheFirstBuildPhaseOffersTheNextWaveButton) {
    // The way a player comes: offline from the main menu, which preloads the match scene.
    ASSERT_EQ(run("scene StartScene"), (Json{{"ok", true}}));
    engine().advance(1);
    tap("/Main UI/StartGameMenu/MenuWindows/LoginMenu/OfflineButton");
    tap("/Main UI/StartGameMenu/Buttons/PlayButton");
    tap("/Main UI/StartGameMenu/MenuWindows/PlayGameMenu/SinglePlayerButton");
    for (int i = 0; i < 20 && !engine().find("GameFlow"); ++i)
        engine().advance(0.25);
    ASSERT_NE(engine().find("GameFlow"), nullptr) << "the match scene opens";
    // A player takes a moment over each choice; the camera stands still all the while.
    engine().advance(3);
    tap("/Main UI/StartGameMenu/DifficultyChooser/Normal");
    engine().advance(2);
    tap("/Main UI/StartGameMenu/TeamChooser/Humans");
    engine().advance(1.5);
    ASSERT_EQ(object("/Main Camera").transform().position(), flow().buildCameraPos);
    EXPECT_TRUE(object("/Main UI/NextWaveInfoBtn/Face").activeSelf());
    tap("/Main UI/NextWaveInfoBtn");
    EXPECT_TRUE(object("/Main UI/InfoPanel/NextWaveTooltip").activeSelf())
        << "a tap on the button shows the next wave";
}

}  // namespace
}  // namespace kw::test
