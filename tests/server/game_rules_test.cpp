// The rules the server checks: score plausibility, diamond rewards and allowances, prices.
#include <gtest/gtest.h>

#include "server/game_rules.h"

namespace kw::server::rules {
namespace {

// Pins the server's rule functions to fixed figures, with no server running and no state shared
// between tests. The time and reward checks are table-driven: a row becomes one run of a
// parameterized test, and the reward test feeds a wave's minimum time back into the allowance, so
// the two rules have to agree. The remaining tests look up strings, where the result for an
// unknown name matters as much as the value for a known one.
struct TimeCase {
    double seconds;
    int64_t level;
    bool plausible;
};

// GoogleTest picks this up by argument-dependent lookup, so it must stay in the namespace of
// TimeCase; a failing row then reads "level 4 in 50.5 s".
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << "level " << c.level << " in " << c.seconds << " s";
}

class GameTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(GameTime, ChecksOut) {
    EXPECT_EQ(gameTimeChecksOut(GetParam().seconds, GetParam().level), GetParam().plausible);
}

// Pairs of rows bracket each limit, which is exclusive: level 1 fails at exactly 10 s and passes
// at 10.01 s.
INSTANTIATE_TEST_SUITE_P(Cases, GameTime,
                         ::testing::Values(TimeCase{10, 1, false}, TimeCase{10.01, 1, true},
                                           TimeCase{0, 0, false}, TimeCase{0.01, 0, true},
                                           TimeCase{50.5, 4, false}, TimeCase{50.6, 4, true},
                                           TimeCase{178.75, 10, false}, TimeCase{179, 10, true}));

struct RewardCase {
    int64_t wave;
    int64_t base;
};

void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << "wave " << c.wave;
}

class Reward : public ::testing::TestWithParam<RewardCase> {};

// The added 0.01 s is needed because exactly the minimum time does not yet reach the wave. For
// wave 10 the base is 5, so the allowance just past its minimum is 5 * 3 = 15.
TEST_P(Reward, MatchesTheGameTable) {
    EXPECT_EQ(baseDiamonds(GetParam().wave), GetParam().base);
    // On Impossible the game multiplies by 3; the allowance is built on that figure.
    EXPECT_EQ(maxDiamondsWithin(minimumSecondsToReach(GetParam().wave) + 0.01),
              GetParam().base * 3);
}

INSTANTIATE_TEST_SUITE_P(Table, Reward,
                         ::testing::Values(RewardCase{4, 0}, RewardCase{5, 1}, RewardCase{7, 2},
                                           RewardCase{10, 5}, RewardCase{20, 21},
                                           RewardCase{30, 73}, RewardCase{40, 190}));

TEST(DiamondAllowance, StopsJustShortOfTheNextWave) {
    EXPECT_EQ(maxDiamondsWithin(0), 0);
    EXPECT_EQ(maxDiamondsWithin(-5), 0);
    // Wave 10 needs more than 178.75 s: exactly that time only reaches wave 9 (b = 4).
    EXPECT_EQ(maxDiamondsWithin(178.75), 12);
    EXPECT_EQ(maxDiamondsWithin(178.76), 15);
    // Long spans stay finite and grow.
    EXPECT_GT(maxDiamondsWithin(24 * 3600.0), maxDiamondsWithin(3600.0));
}

TEST(Goods, PricesOfTheFiveTeams) {
    EXPECT_EQ(goodPrice("orc"), 1000);
    EXPECT_EQ(goodPrice("nature"), 2000);
    EXPECT_EQ(goodPrice("undead"), 3000);
    EXPECT_EQ(goodPrice("prophet"), 5000);
    EXPECT_EQ(goodPrice("randomteam"), 5000);
    // An unknown name gives an empty result, not a price of 0, and case counts: "Orc" is not
    // "orc".
    EXPECT_FALSE(goodPrice("human"));
    EXPECT_FALSE(goodPrice("Orc"));
}

TEST(Boards, CodesAndAttributes) {
    EXPECT_EQ(skillOfMatchCode("normalmatch"), 1);
    EXPECT_EQ(skillOfMatchCode("hardmatch"), 2);
    EXPECT_EQ(skillOfMatchCode("impossiblematch"), 3);
    EXPECT_FALSE(skillOfMatchCode("friendChallenge"));
    EXPECT_EQ(boardOfChallengeMessage("1"), "HS_MULTI_NORMAL");
    EXPECT_EQ(boardOfChallengeMessage("1.2"), "HS_MULTI_HARD");
    EXPECT_EQ(boardOfChallengeMessage("1.4"), "HS_MULTI_IMPOSSIBLE");
    // An unrecognised message falls back to the impossible board, whereas an unknown match code
    // gives an empty result.
    EXPECT_EQ(boardOfChallengeMessage("anything"), "HS_MULTI_IMPOSSIBLE");
    // A leading "HS_" is dropped; a name without it comes back unchanged.
    EXPECT_EQ(scoreAttribute("HS_MULTI_HARD"), "MULTI_HARD");
    EXPECT_EQ(scoreAttribute("SINGLE_HARD"), "SINGLE_HARD");
}

}  // namespace
}  // namespace kw::server::rules
