// The wave table built from the scene's per-wave arrays, and the log line for arrays that do
// not match.
#include "match_fixture.h"

#include "platform/core/log.h"

namespace kw::test {
namespace {

using WaveTableTest = MatchTest;

TEST_F(WaveTableTest, TheGameSceneTableHasThirtyWavesAndTheTwoInfiniteRecords) {
    const auto& spawner = *object("/GameFlow/WaveTable").getComponent<MinionSpawner>();
    // The length is asserted first because the loop indexes the static table by position; a
    // shorter table must end the test here.
    ASSERT_EQ(tableLength(), 30);
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(MinionSpawner::wave[i].amount, spawner.amount[i]) << i;
        EXPECT_EQ(MinionSpawner::wave[i].minion, spawner.minions[i]) << i;
        // The reference must be set before its tag is read on the next line.
        ASSERT_TRUE(MinionSpawner::wave[i].minion) << i;
        EXPECT_EQ(MinionSpawner::wave[i].minion->tag(), "Minion") << i;
    }
    // The two infinite records are kept beside the table and not in it, so they do not count
    // towards the thirty waves.
    EXPECT_EQ(MinionSpawner::hardInfiniteWave.amount, 3);
    EXPECT_EQ(MinionSpawner::hardInfiniteWave.minion, spawner.infiniteMinion);
    EXPECT_EQ(MinionSpawner::impossibleInfiniteWave.amount, 3);
    EXPECT_EQ(MinionSpawner::impossibleInfiniteWave.minion, spawner.infiniteImpMinion);
}

TEST_F(WaveTableTest, ArraysOfDifferentLengthsAreReportedAndTheTemplatesDecideTheLength) {
    // The templates are Imp and Brute in each case and only the counts vary, so the table must
    // have two waves each time. The second member lists the amounts expected in them.
    const struct {
        Json amount;
        std::vector<int> counts;
        bool reported;
    } cases[] = {
        {{5, 6, 7}, {5, 6}, true},  // surplus counts are ignored
        {{5}, {5, 0}, true},        // a wave without a count spawns none
        {{5, 6}, {5, 6}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        // The sink must be in place before the scene loads, or the report made while the table is
        // built would be missed. The vector it fills is declared first and so outlives it.
        log::ScopedSink sink([&](log::Level, std::string_view line) { lines.emplace_back(line); });
        Json scene = {{"objects",
                       {{{"name", "Imp"}},
                        {{"name", "Brute"}},
                        {{"name", "Spawner"},
                         {"components",
                          {{{"type", "MinionSpawner"},
                            {"amount", c.amount},
                            {"minions", {"Imp", "Brute"}}}}}}}}};
        engine().loadSceneFromJson(scene, "Table");
        engine().step();
        // The table is static and outlives a scene, so the size also shows that each load replaced
        // it.
        ASSERT_EQ(MinionSpawner::wave.size(), 2u) << c.amount.dump();
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(MinionSpawner::wave[i].amount, c.counts[i]) << c.amount.dump();
        EXPECT_EQ(MinionSpawner::wave[1].minion->name(), "Brute");
        const std::string expected = "pls dont have different size of 'amount' and 'minions'";
        // Lines are counted and not just searched for: a mismatch must be reported exactly once,
        // and matching arrays not at all.
        int reported = 0;
        for (const std::string& line : lines)
            reported += line.find(expected) != std::string::npos ? 1 : 0;
        EXPECT_EQ(reported, c.reported ? 1 : 0) << c.amount.dump();
    }
}

TEST_F(WaveTableTest, AFreshSpawnerHoldsFourEmptyWaves) {
    // Built without an engine or a scene, the spawner shows only the defaults of its own members.
    MinionSpawner spawner;
    EXPECT_EQ(spawner.amount, std::vector<int>(4, 0));
    ASSERT_EQ(spawner.minions.size(), 4u);
    for (const Ref<GameObject>& m : spawner.minions)
        EXPECT_FALSE(m);
}

}  // namespace
}  // namespace kw::test
