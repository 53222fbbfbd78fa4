// A whole single-player match driven from the console, as a bot or a balance run would: the
// build phases and waves follow each other, and the ledger and the wave number read back.
#include "match_fixture.h"

namespace kw::test {
namespace {

using ConsoleMatchTest = MatchTest;

TEST_F(ConsoleMatchTest, BuildPhasesAndWavesFollowEachOtherFromTheConsole) {
    const Json ok = {{"ok", true}};
    const std::string ledger = "/Main UI/ResourcePanel.ResourceHandler.";
    EXPECT_EQ(value("get " + ledger + "gold"), 50);
    EXPECT_EQ(value("get /Main UI/ResourcePanel/WorkerText.Text.text"), "0/2");
    EXPECT_EQ(run("call GameFlow.GameFlowScript.StartFirstStart"), ok);
    EXPECT_EQ(value("get /Main UI/ResourcePanel/WorkerText.Text.text"), "1/2");

    // Wave 1 starts when the countdown runs out; later waves are started early by the button.
    EXPECT_EQ(run("advance 24.5"), ok);
    EXPECT_EQ(value("get GameFlow.GameFlowScript.waveNumber"), 0);
    EXPECT_EQ(run("advance 1"), ok);
    EXPECT_EQ(value("get GameFlow.GameFlowScript.waveNumber"), 1);
    EXPECT_EQ(value("get GameFlow.GameFlowScript.waveActive"), true);
    EXPECT_EQ(value("get /Main UI/MessageLine/MainText.Text.text"),
              "Wave number 1 started, spawning 8 Gnolls");

    int gold = 50;
    for (int wave = 1; wave <= 4; ++wave) {
        EXPECT_EQ(run("advance 6"), ok);
        EXPECT_EQ(value("get " + ledger + "minionsLeft"), MinionSpawner::wave[wave - 1].amount)
            << "wave " << wave;
        // Combat would kill them; until then the console ends the wave.
        EXPECT_EQ(run("set " + ledger + "minionsLeft 0"), ok);
        EXPECT_EQ(run("call GameFlow.GameFlowScript.StartWaitForOpponent"), ok);
        EXPECT_EQ(value("get GameFlow.GameFlowScript.waveActive"), false) << "wave " << wave;
        gold += wave * 3 + 10;
        EXPECT_EQ(value("get " + ledger + "gold"), gold) << "wave " << wave;
        EXPECT_EQ(value("get /Main UI/ResourcePanel/GoldNumberText.Text.text"),
                  fmt::format("{}", gold));
        EXPECT_EQ(value("get /Main UI/MessageLine/MainText.Text.text"),
                  fmt::format("{} gold was awarded for completing the wave", wave * 3 + 10));
        EXPECT_EQ(run("advance 2"), ok);
        EXPECT_EQ(run("swipe down"), ok);  // offers the start-the-wave-now button
        EXPECT_EQ(run("advance 0.5"), ok);
        EXPECT_EQ(run("tap-object /Main UI/NextWaveBtn"), ok);
        EXPECT_EQ(value("get GameFlow.GameFlowScript.waveNumber"), wave + 1);
        EXPECT_EQ(value("get /Main UI/ResourcePanel/WaveInfo/WaveNumberText.Text.text"),
                  fmt::format("{}", wave + 1));
    }

    // No ore was spent, so the ore on hand is the start plus everything collected.
    Json ore = value("get " + ledger + "wood");
    Json collected = value("get GameFlow.GameFlowScript.oreCollected");
    EXPECT_EQ(ore, 80 + collected.get<int>());
    EXPECT_GT(collected.get<int>(), 10);
    EXPECT_EQ(value("get /Main UI/ResourcePanel/WoodNumberText.Text.text"), ore.dump());
    EXPECT_EQ(value("pref get normal"), 5) << "the best wave is wave 5, just started";
    EXPECT_NEAR(value("get GameFlow.GameFlowScript.gameTime").get<double>(), engine().clock().time,
                0.3);
}

}  // namespace
}  // namespace kw::test
