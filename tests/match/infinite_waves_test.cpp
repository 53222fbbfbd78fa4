// Beyond the wave table: the announcement, the last long build phase, the short pauses without
// building, and the minions that grow stronger and more numerous with every wave.
#include "match_fixture.h"

namespace kw::test {
namespace {

using InfiniteWavesTest = MatchTest;

// These tests set the wave number to one less than the wave they want and then start it, which
// jumps straight to the end of the 30-wave table or beyond. Up to the last table wave the match
// keeps its full build phases; after it, waves follow each other at five-second intervals. Beyond
// the table the last entry repeats, its minion scaled by difficulty and by distance from the
// table, with extra minions joining on the harder difficulties. Times are checked from both sides,
// just before and just after the expected moment.
TEST_F(InfiniteWavesTest, TheTableHasThirtyWavesAndTheLastOneRepeats) {
    ASSERT_EQ(tableLength(), 30);
    startMatch();
    flow().WaveNumber(33);
    startWaveNow();
    EXPECT_EQ(message(), "Wave number 34 started, spawning 1 Dusk Tyrants");
}

TEST_F(InfiniteWavesTest, AfterTheLastTableWaveComeTheAnnouncementAndOneLastFullBuildPhase) {
    startMatch();
    const int L = tableLength();
    flow().WaveNumber(L - 1);
    startWaveNow();
    ASSERT_EQ(flow().waveNumber, L);
    finishWave();
    // Finishing the last table wave still gives the full 25 seconds, and its award follows the
    // usual rule: 30 * 3 + 10 = 100 gold.
    EXPECT_NEAR(flow().buildingTime, 25.0f, 0.05f);
    EXPECT_TRUE(animator("/Main Camera").getBool("WaveCompleted"));
    EXPECT_TRUE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    EXPECT_EQ(message(), fmt::format("{} gold was awarded for completing the wave", L * 3 + 10));

    const char* announcement[] = {"Final wave coming up", "This is the last time you can build",
                                  "Next wave will continuously spawn new minions", "Good luck"};
    // The lines come 2, 4, 6 and 8 seconds after the wave ends. Each pass looks at 1.9 seconds,
    // when the line must not be there yet, and again 0.1 later.
    for (const char* expected : announcement) {
        engine().advance(1.9);
        EXPECT_NE(message(), expected) << "two seconds apart";
        engine().advance(0.1);
        EXPECT_EQ(message(), expected);
    }
}

TEST_F(InfiniteWavesTest, AfterAnInfiniteWaveComeFiveSecondsWithoutBuildingOrCameraMove) {
    startMatch();
    const int L = tableLength();
    flow().WaveNumber(L);
    startWaveNow();
    ASSERT_EQ(flow().waveNumber, L + 1);
    // The player looks at the King when the wave ends: the camera is not sent back.
    animator("/Main Camera").setTrigger("SwipeUp");
    flow().CameraMoveTime(1.5f);
    finishWave();
    EXPECT_FALSE(flow().waveActive);
    EXPECT_NEAR(flow().buildingTime, 5.0f, 0.05f);
    EXPECT_FALSE(animator("/Main Camera").getBool("WaveCompleted")) << "building stays closed";
    // Two seconds are longer than the camera move time of 1.5 set above, so a move back to the
    // building area would have shown by now.
    engine().advance(2);
    EXPECT_EQ(object("/Main Camera").transform().position(), flow().kingCameraPos);
    // This brings the pause to 4.9 seconds, still within the same wave. The next 0.2 makes it 5.1
    // and crosses the five-second mark.
    engine().advance(2.9);
    EXPECT_EQ(flow().waveNumber, L + 1);
    engine().advance(0.2);
    EXPECT_EQ(flow().waveNumber, L + 2) << "the next wave follows five seconds later";
}

// One wave that lies k beyond the end of the table. On difficulty 1.2 it gets k + 2 extras of the
// first kind, and on 1.4 it gets k + 2 of each kind: k = 4 gives 6 and 6. On difficulty 1 there
// are none.
struct InfiniteCase {
    float difficulty;
    int k;
    int hardExtras;
    int impossibleExtras;
};

TEST_F(InfiniteWavesTest, WaveLPlusKIsScaledByDifficultyAndWaveWithExtraMinions) {
    const InfiniteCase cases[] = {
        {1.0f, 1, 0, 0}, {1.2f, 1, 3, 0}, {1.4f, 1, 3, 3},
        {1.2f, 2, 4, 0}, {1.4f, 4, 6, 6}, {1.0f, 5, 0, 0},
    };
    for (const InfiniteCase& c : cases) {
        open();
        startMatch();
        const int L = tableLength();
        flow().Difficulty(c.difficulty);
        // Starting a wave adds one to the number, so this leads to wave L + k.
        flow().WaveNumber(L + c.k - 1);
        startWaveNow();
        // Extras arrive one and two seconds after the start, so five seconds are enough for the
        // whole wave to be on the field.
        engine().advance(5);
        const std::string label = fmt::format("difficulty {}, wave L+{}", c.difficulty, c.k);

        const std::string tableMinion = "Dusk Tyrant";
        std::vector<GameObject*> table = minionsNamed(tableMinion);
        ASSERT_EQ(table.size(), 1u) << label;
        const auto& original = *engine().findTemplate(tableMinion)->getComponent<BaseBehaviour>();
        const auto& unit = *table[0]->getComponent<BaseBehaviour>();
        // Damage grows by 1.05 and hit points by 1.1 for each wave beyond the table, on top of the
        // difficulty. For difficulty 1.4 and k = 4 that is about 1.70 times the damage and 2.05
        // times the hit points of the template.
        const float k = static_cast<float>(c.k);
        EXPECT_FLOAT_EQ(unit.baseDamage, original.baseDamage * c.difficulty * std::pow(1.05f, k))
            << label;
        EXPECT_FLOAT_EQ(unit.maxHitPoint, original.maxHitPoint * c.difficulty * std::pow(1.1f, k))
            << label;
        // The current hit points must be raised along with the maximum, or the minion would enter
        // the field already wounded.
        EXPECT_FLOAT_EQ(unit.hitpoint, unit.maxHitPoint) << label;

        std::vector<GameObject*> brutes = minionsNamed("Abyssal Brute");
        std::vector<GameObject*> fiends = minionsNamed("Void Fiend");
        EXPECT_EQ(static_cast<int>(brutes.size()), c.hardExtras) << label;
        EXPECT_EQ(static_cast<int>(fiends.size()), c.impossibleExtras) << label;
        for (const std::vector<GameObject*>* extras : {&brutes, &fiends})
            for (GameObject* extra : *extras) {
                const auto& base =
                    *engine().findTemplate(extra->name())->getComponent<BaseBehaviour>();
                EXPECT_FLOAT_EQ(extra->getComponent<BaseBehaviour>()->maxHitPoint, base.maxHitPoint)
                    << label << ": extras are not scaled";
                EXPECT_FLOAT_EQ(extra->getComponent<BaseBehaviour>()->baseDamage, base.baseDamage)
                    << label;
            }
        // The counter includes the extras: for difficulty 1.4 and k = 4 it is 1 + 6 + 6 = 13.
        EXPECT_EQ(bank().MinionsLeft(), 1 + c.hardExtras + c.impossibleExtras) << label;
    }
}

TEST_F(InfiniteWavesTest, TheExtraMinionsFollowTheTableMinionsOneSecondApart) {
    startMatch();
    flow().Difficulty(1.4f);
    flow().WaveNumber(tableLength());
    startWaveNow();
    // Extras are not counted in advance. The counter stands at 1 until they join, here 3 of one
    // kind after a second and 3 of the other a second later.
    EXPECT_EQ(bank().MinionsLeft(), 1);
    engine().advance(1);
    EXPECT_EQ(minionsNamed("Abyssal Brute").size(), 3u);
    EXPECT_TRUE(minionsNamed("Void Fiend").empty());
    engine().advance(1);
    EXPECT_EQ(minionsNamed("Void Fiend").size(), 3u);
}

}  // namespace
}  // namespace kw::test
