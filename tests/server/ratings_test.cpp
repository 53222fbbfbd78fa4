// Ratings the relay decides: a match moves them only when it lasted on the server's clock, the same
// two players move each other's ratings only so often a day, and a recorded match backs diamonds.
#include "relay_fixture.h"

namespace kw::test {
namespace {

using namespace std::chrono_literals;

class RatingsTest : public RelayTest {
protected:
    std::chrono::milliseconds minimum() const {
        return std::chrono::milliseconds(static_cast<int64_t>(config_.ratedMatchMinSeconds * 1000));
    }
};

TEST_F(RatingsTest, MatchesLostAtOnceMoveNoRating) {
    for (int i = 1; i <= 20; ++i) {
        bobLoses(0ms);
        ASSERT_TRUE(waitRecorded(i));
    }
    EXPECT_LE(rating(al, "HS_MULTI_NORMAL"), 0);
    EXPECT_LE(rating(bob, "HS_MULTI_NORMAL"), 0);
    // Recorded all the same: the game's rating event is acknowledged.
    Json claim = al->event("HS_MULTI_NORMAL", Json{{"MULTI_NORMAL", 5}});
    EXPECT_FALSE(claim.contains("error")) << claim.dump();
}

TEST_F(RatingsTest, AMatchMovesRatingsOnceItLastedTheMinimum) {
    bobLoses(minimum() - 1ms);
    ASSERT_TRUE(waitRecorded(1));
    EXPECT_LE(rating(al, "HS_MULTI_NORMAL"), 0);
    bobLoses(minimum());
    EXPECT_TRUE(waitRating(al, "HS_MULTI_NORMAL", 5));
}

class PairBoundTest : public RatingsTest {
protected:
    void configure(server::ServerConfig& c) override { c.ratedMatchesPerPairPerDay = 2; }
};

TEST_F(PairBoundTest, TheSamePairMovesEachOtherOnlySoOftenADay) {
    for (int i = 1; i <= 3; ++i) {
        bobLoses(minimum(), "hardmatch", 2);
        ASSERT_TRUE(waitRecorded(i));
    }
    EXPECT_TRUE(waitRating(al, "HS_MULTI_HARD", 10)) << "two of the three moved the ratings";

    // Another opponent still counts, and so does the same one a day later.
    Player cy = player("Cy");
    cy->call("matchmaking", Json{{"matchShortCode", "hardmatch"}, {"skill", 2}});
    bob->call("matchmaking", Json{{"matchShortCode", "hardmatch"}, {"skill", 2}});
    auto forCy = cy->waitPush("matchFound");
    auto forBob = bob->waitPush("matchFound");
    ASSERT_TRUE(forCy && forBob);
    {
        auto [c, b] = seat({*forCy, *forBob});
        c->send(2, laneState("Dead"), {2});
        EXPECT_TRUE(waitRating(bob, "HS_MULTI_HARD", 5));
    }
    advance(24h);
    bobLoses(minimum(), "hardmatch", 2);
    EXPECT_TRUE(waitRating(al, "HS_MULTI_HARD", 15));
}

TEST_F(RatingsTest, ARecordedMatchBacksTheDiamondsItsLengthCouldEarn) {
    // Long enough for wave 10, which pays 15 on Impossible.
    bobLoses(179s, "impossiblematch", 3);
    ASSERT_TRUE(waitRecorded(1));
    for (Player* p : {&bob, &al}) {
        EXPECT_FALSE((*p)->event("diamondHandler", Json{{"amount", 15}}).contains("error"));
        (*p)->event("diamondHandler", Json{{"amount", 1}});
        EXPECT_EQ((*p)->call("accountDetails", Json::object())["currencies"]["diamonds"], 15)
            << p->name;
    }
}

}  // namespace
}  // namespace kw::test
