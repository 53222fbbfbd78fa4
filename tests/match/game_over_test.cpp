// The single-player end window, shown when the King dies: the summary, the diamond reward with
// its difficulty multiplier, the best waves per difficulty, the diamond buffer and the freeze.
#include "shop_fixture.h"

#include "match/game_over_single_player.h"
#include "platform/backend/fake_backend.h"
#include "platform/settings/settings_store.h"

namespace kw::test {
namespace {

// Kills the King at a chosen wave and difficulty, then compares the end window's rows, the
// settings store and the requests a fake back end received. Activating the window fills its rows,
// so wave, difficulty and counters must be set before that. Settings survive open(), which lets a
// test play two matches on one store but also makes the loops clear it between cases. A test that
// attaches a back end detaches it before that local object is destroyed.
constexpr const char* kWindow = "/Main UI/GameOverSinglePlayer";

class GameOverTest : public ShopTest {
protected:
    SettingsStore& store() { return engine().settings(); }
    std::string row(const char* name) { return textOf(fmt::format("{}/{}/Value", kWindow, name)); }
    // The match is at `wave` on `difficulty` when the King falls to a blow.
    void killKingAt(int wave, float difficulty) {
        // Wave and difficulty go in before the blow because the window reads them when it appears.
        // The damage is far beyond the King's hit points, and the step lets his death be handled
        // before the window is checked.
        flow().WaveNumber(wave);
        flow().Difficulty(difficulty);
        king().OnDamage(DamageType::Chaos, 1e9f, nullptr);
        engine().step();
        ASSERT_TRUE(object(kWindow).activeSelf()) << "the King's death shows the window";
    }
    // The sign-in answer arrives with poll, so authenticated() is checked after it. The network
    // keeps a plain pointer, so the caller's backend has to outlive the attachment.
    void signIn(FakeBackend& backend) {
        backend.addAccount("Bob", "pw");
        backend.authenticate("Bob", "pw", nullptr);
        backend.poll();
        ASSERT_TRUE(backend.authenticated());
        network().backend = &backend;
    }
};

// The total is base times multiplier with the fraction cut off: wave 30 on Hard gives 73 × 1.5 =
// 109.5, paid as 109. Difficulty 1.1 still counts as Normal, and wave 4 pays nothing while wave 5
// pays 1.
TEST_F(GameOverTest, TheRewardGrowsWithTheWaveAndIsMultipliedByTheDifficulty) {
    const struct {
        int wave;
        float difficulty;
        const char* multiplier;
        int base;
        int total;
    } cases[] = {
        {4, 1.0f, "Normal: 1", 0, 0},      {5, 1.4f, "Impossible: 3", 1, 3},
        {7, 1.2f, "Hard: 1.5", 2, 3},      {10, 1.4f, "Impossible: 3", 5, 15},
        {20, 1.0f, "Normal: 1", 21, 21},   {30, 1.2f, "Hard: 1.5", 73, 109},
        {40, 1.2f, "Hard: 1.5", 190, 285}, {40, 1.4f, "Impossible: 3", 190, 570},
        {30, 1.1f, "Normal: 1", 73, 73},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("wave {} difficulty {}", c.wave, c.difficulty));
        open();
        // Rewards add up in the store, so it is emptied before the match. Otherwise the 3 diamonds
        // of the second case would turn the third case's 3 into 6.
        store().deleteAll();
        startMatch();
        killKingAt(c.wave, c.difficulty);
        EXPECT_EQ(row("Multiplier"), c.multiplier);
        EXPECT_EQ(row("BaseDiamonds"), fmt::format("{}", c.base));
        EXPECT_EQ(row("TotalDiamonds"), fmt::format("{}", c.total));
        EXPECT_EQ(row("Level"), fmt::format("{}", c.wave));
        EXPECT_EQ(store().getInt("diamondsBuffer"), c.total) << "offline: kept for later";
    }
}

TEST_F(GameOverTest, TheSummaryCountsTheMinionsStillAliveAsLeakedAndTheGameFreezes) {
    startMatch();
    flow().OreCollected(345);
    flow().EnemiesKilled(61);
    flow().EnemiesLeaked(4);
    // Minions still alive are added to those already leaked: 4 + 7 = 11 in the Leaked row.
    bank().MinionsLeft(7);
    killKingAt(12, 1.0f);
    EXPECT_EQ(row("Ores"), "345");
    EXPECT_EQ(row("Killed"), "61");
    EXPECT_EQ(row("Leaked"), "11");
    EXPECT_EQ(engine().clock().timeScale, 0.0f);
    const float gameTime = flow().gameTime;
    const float countdown = flow().buildingTime;
    engine().advance(2);
    EXPECT_EQ(flow().gameTime, gameTime) << "the match stands still behind the window";
    EXPECT_EQ(flow().buildingTime, countdown);
}

TEST_F(GameOverTest, OnlineTheSummaryNamesTheWaveAndCountsOnlyTheLeakedMinions) {
    startMatch();
    network().multiplayer = true;
    flow().WaveNumber(12);
    flow().EnemiesLeaked(4);
    bank().MinionsLeft(7);
    // The window is activated directly, without the King's death. With 4 leaked and 7 still alive
    // the row stays at 4, where a single-player match would show 11.
    object(kWindow).setActive(true);
    EXPECT_EQ(row("Level"), "Wave: 12");
    EXPECT_EQ(row("Leaked"), "4");
    network().multiplayer = false;
}

// A record needs a strictly higher wave. Wave 9 is played in the four cases: with nothing stored
// or with 8 it is written, while a stored 9 or 12 stays together with its timer.
TEST_F(GameOverTest, BestWavesAndTheirMatchTimeAreStoredOnlyWhenBeaten) {
    const struct {
        float difficulty;
        const char* upload;
        const char* timer;
        const char* best;
        int stored;  // -1: absent
        bool beaten;
    } cases[] = {
        {1.0f, "Normal", "NormalTimer", "BestNormal", -1, true},
        {1.2f, "Hard", "HardTimer", "BestHard", 8, true},
        {1.4f, "Impossible", "ImpossibleTimer", "BestImpossible", 9, false},
        {1.4f, "Impossible", "ImpossibleTimer", "BestImpossible", 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} stored {}", c.upload, c.stored));
        open();
        if (c.stored >= 0) {
            store().setInt(c.upload, c.stored);
            store().setFloat(c.timer, 1.5f);
            store().setInt(c.best, c.stored);
        }
        startMatch();
        engine().advance(3);
        killKingAt(9, c.difficulty);
        const int expected = c.beaten ? 9 : c.stored;
        EXPECT_EQ(store().getInt(c.upload), expected);
        EXPECT_EQ(store().getInt(c.best), expected);
        if (c.beaten)
            EXPECT_FLOAT_EQ(store().getFloat(c.timer), flow().gameTime);
        else
            EXPECT_FLOAT_EQ(store().getFloat(c.timer), 1.5f) << "an equal wave keeps its timer";
        store().deleteAll();
    }
}

TEST_F(GameOverTest, OfflineRewardsAddUpInTheBufferAcrossMatches) {
    // 5 × 1.5 = 7.5 is cut to 7, so the buffer goes to 4 + 7 = 11; the second match adds 21 and
    // makes 32.
    store().setInt("diamondsBuffer", 4);
    startMatch();
    killKingAt(10, 1.2f);  // 7 diamonds
    EXPECT_EQ(store().getInt("diamondsBuffer"), 11);
    open();  // a second match on the same device
    startMatch();
    killKingAt(20, 1.0f);  // 21 diamonds
    EXPECT_EQ(store().getInt("diamondsBuffer"), 32);
}

TEST_F(GameOverTest, ASignedInPlayerIsCreditedAndAFailedCreditGoesToTheBuffer) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the back-end answers with errors" : "credited");
        open();
        store().deleteAll();
        FakeBackend backend;
        signIn(backend);
        // The error is queued before the match, so it answers the claim that the King's death
        // sends. The reward reaches the buffer when poll delivers that error; on success it is
        // added to Bob's account instead.
        if (fails)
            backend.answerNext("diamondHandler", R"({"error":{"amount":"INVALID"}})");
        startMatch();
        killKingAt(30, 1.2f);
        std::vector<FakeBackend::SentRequest> sent = backend.sent("diamondHandler");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].jsonText.find("\"amount\":109"), std::string::npos) << sent[0].jsonText;
        EXPECT_FALSE(store().hasKey("diamondsBuffer")) << "nothing is buffered before the answer";
        backend.poll();
        EXPECT_EQ(store().getInt("diamondsBuffer"), fails ? 109 : 0);
        if (!fails) {
            EXPECT_EQ(backend.account("Bob")->diamonds, 109);
        }
        // The back end is destroyed at the end of this loop pass, so the network must let go of it
        // before the next open().
        network().backend = nullptr;
    }
}

TEST_F(GameOverTest, TheMatchsBestGoesUpBeforeItsDiamondClaim) {
    FakeBackend backend;
    signIn(backend);
    startMatch();
    flow().gameTime = 200;  // long enough for wave 10
    killKingAt(10, 1.4f);
    std::vector<std::string> order;
    for (const auto& r : backend.sent())
        if (r.name == "SINGLE_IMPOSSIBLE" || r.name == "diamondHandler")
            order.push_back(r.name);
    EXPECT_EQ(order, (std::vector<std::string>{"SINGLE_IMPOSSIBLE", "diamondHandler"}));
    EXPECT_EQ(store().getInt("Impossible"), 0) << "uploaded, so no longer waiting";
    EXPECT_EQ(store().getInt("BestImpossible"), 10);
    network().backend = nullptr;
}

TEST_F(GameOverTest, ABackEndWithoutASignedInPlayerBuffersTheReward) {
    FakeBackend backend;
    network().backend = &backend;
    startMatch();
    // Attached but not signed in: no claim is sent, and 5 × 3 = 15 goes straight to the buffer.
    killKingAt(10, 1.4f);
    EXPECT_TRUE(backend.sent("diamondHandler").empty());
    EXPECT_EQ(store().getInt("diamondsBuffer"), 15);
    network().backend = nullptr;
}

TEST_F(GameOverTest, TheWindowRewardsOnceAndAnotherSummaryWindowRecordsNothing) {
    startMatch();
    killKingAt(20, 1.0f);
    ASSERT_EQ(store().getInt("diamondsBuffer"), 21);
    object(kWindow).setActive(false);
    object(kWindow).setActive(true);
    EXPECT_EQ(store().getInt("diamondsBuffer"), 21) << "shown again, it pays nothing more";

    // The same component on a window of another name fills in its summary only.
    open();
    store().deleteAll();
    startMatch();
    flow().WaveNumber(25);
    GameObject& summary =
        engine().instantiate(*engine().findTemplate("GameOverSinglePlayer"), &object("/Main UI"));
    // The name decides whether the component rewards and records, so it is changed before the
    // activation that fills the rows.
    summary.setName("MatchSummary");
    summary.setActive(true);
    EXPECT_EQ(summary.findChild("Level/Value")->getComponent<Text>()->text, "25");
    EXPECT_FALSE(store().hasKey("diamondsBuffer"));
    EXPECT_FALSE(store().hasKey("BestNormal"));
    EXPECT_FALSE(store().hasKey("Normal"));
}

}  // namespace
}  // namespace kw::test
