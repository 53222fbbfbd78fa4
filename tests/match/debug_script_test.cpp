// The debug start values: written half a second after the match scene starts, each only when
// it is not 0.
#include "match_fixture.h"

#include "match/debug_script.h"

namespace kw::test {
namespace {

using DebugScriptTest = MatchTest;

// The tests write the fields of DebugScript right after the scene has opened, let the clock run
// past the half-second delay, and read the gold, ore, wave and difficulty back from the match. The
// fields must be set before the delay ends, because the routine reads them when it wakes. The
// second test goes on to play from the changed wave number.
TEST_F(DebugScriptTest, NonZeroSettingsReplaceTheStartValuesAfterHalfASecond) {
    // A 0 keeps the normal start value: 50 gold, 80 ore, wave 0, difficulty 1. The test is for not
    // 0 rather than for positive, so -5 gold is written as it stands.
    const struct {
        int gold, ore, wave;
        float difficulty;
        int goldAfter, oreAfter, waveAfter;
        float difficultyAfter;
    } cases[] = {
        {0, 0, 0, 0.0f, 50, 80, 0, 1.0f},
        {500, 0, 0, 0.0f, 500, 80, 0, 1.0f},
        {0, 900, 12, 1.4f, 50, 900, 12, 1.4f},
        {-5, 3, 30, 1.2f, -5, 3, 30, 1.2f},
    };
    for (const auto& c : cases) {
        open();
        // The scene has just started: the routine waits, so the settings can still be chosen.
        auto& debug = *object("/Debug").getComponent<DebugScript>();
        debug.StartGold = c.gold;
        debug.StartWood = c.ore;
        debug.StartWave = c.wave;
        debug.Difficulty = c.difficulty;
        // 0.45 seconds is just short of the delay and the next 0.1 brings the total to 0.55, so
        // the two checks enclose the half second.
        engine().advance(0.45);
        EXPECT_EQ(bank().gold, 50);
        EXPECT_EQ(flow().waveNumber, 0);
        engine().advance(0.1);
        EXPECT_EQ(bank().gold, c.goldAfter);
        EXPECT_EQ(bank().wood, c.oreAfter);
        EXPECT_EQ(flow().waveNumber, c.waveAfter);
        EXPECT_FLOAT_EQ(flow().difficulty, c.difficultyAfter);
        // The labels must follow as well, so a value written past the code that updates them would
        // fail here.
        EXPECT_EQ(textOf("/Main UI/ResourcePanel/GoldNumberText"), fmt::format("{}", c.goldAfter));
        EXPECT_EQ(textOf("/Main UI/ResourcePanel/WaveInfo/WaveNumberText"),
                  fmt::format("{}", c.waveAfter));
    }
}

TEST_F(DebugScriptTest, StartingFromWaveThirtyMakesTheNextWaveTheFirstInfiniteOne) {
    // The wave number starts at the length of the table, so the next wave is the first beyond it.
    // Its damage grows by one step of 1.05, and the difficulty stays at 1 because that field is
    // left at 0.
    object("/Debug").getComponent<DebugScript>()->StartWave = tableLength();
    engine().advance(0.6);
    startMatch();
    EXPECT_NEAR(flow().buildingTime, 25.0f, 0.05f) << "the last build phase is a full one";
    startWaveNow();
    EXPECT_EQ(flow().waveNumber, tableLength() + 1);
    std::vector<GameObject*> table = minionsNamed("Dusk Tyrant");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_FLOAT_EQ(
        table[0]->getComponent<BaseBehaviour>()->baseDamage,
        engine().findTemplate("Dusk Tyrant")->getComponent<BaseBehaviour>()->baseDamage * 1.05f);
}

}  // namespace
}  // namespace kw::test
