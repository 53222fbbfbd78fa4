// Custom events: version check, diamond credits, single-player boards and the leave events.
#include "server_fixture.h"

namespace kw::test {
namespace {

class EventsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before a player is made on a server that may not be running.
        if (IsSkipped())
            return;
        bob = player("Bob");
    }
    Player bob;
};

struct VersionCase {
    double versionId;
    bool allowed;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << "versionId " << c.versionId;
}

class CheckVersion : public EventsTest, public ::testing::WithParamInterface<VersionCase> {};

// Asks as a signed-in player and first requires an answer without an error: a version that is too
// old is a normal reply, not a failure.
TEST_P(CheckVersion, AgainstTheMinimum) {
    Json answer = bob->event("checkVersion", Json{{"versionId", GetParam().versionId}});
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    // The game only looks for "true" anywhere in the text.
    EXPECT_EQ(bob->lastText().find("true") != std::string::npos, GetParam().allowed)
        << bob->lastText();
}

// The minimum is inclusive: 104001 is refused and 104002 is allowed. Zero is a valid number and
// gets a plain refusal.
INSTANTIATE_TEST_SUITE_P(Minimum104002, CheckVersion,
                         ::testing::Values(VersionCase{104001, false}, VersionCase{104002, true},
                                           VersionCase{210003, true}, VersionCase{0, false},
                                           VersionCase{104002.0, true}));

// A missing version and a version given as text are both errors, even though "104002" would pass
// as a number.
TEST_F(EventsTest, CheckVersionNeedsANumber) {
    EXPECT_TRUE(bob->event("checkVersion", Json::object()).contains("error"));
    EXPECT_TRUE(bob->event("checkVersion", Json{{"versionId", "104002"}}).contains("error"));
}

// One credit attempt: the play time that has passed, the amount asked for, and whether it must be
// granted.
struct DiamondCase {
    double secondsSinceLastCredit;
    int64_t amount;
    bool credited;
};

void PrintTo(const DiamondCase& c, std::ostream* os) {
    *os << c.amount << " after " << c.secondsSinceLastCredit << " s";
}

class DiamondCredit : public EventsTest, public ::testing::WithParamInterface<DiamondCase> {};

TEST_P(DiamondCredit, OnlyWhatPlayCouldHaveEarned) {
    // Bob was registered in SetUp and has had no credit, so his play time counts from there. The
    // seconds become whole milliseconds, 178.0 giving 178000. After 178 s the table allows 12 but
    // not 13, and after 179 s it allows 15 but not 16.
    advance(
        std::chrono::milliseconds(static_cast<int64_t>(GetParam().secondsSinceLastCredit * 1000)));
    Json answer = bob->event("diamondHandler", Json{{"amount", GetParam().amount}});
    EXPECT_EQ(!answer.contains("error"), GetParam().credited) << answer.dump();
    // A refused claim must add nothing at all: asking for 13 when 12 are possible leaves 0, not
    // 12.
    int64_t expected = GetParam().credited ? GetParam().amount : 0;
    EXPECT_EQ(bob->call("accountDetails", Json::object())["currencies"]["diamonds"], expected);
}

// Wave 10 on Impossible pays 15 and needs more than 178.75 s; wave 9 pays 12.
INSTANTIATE_TEST_SUITE_P(Allowance, DiamondCredit,
                         ::testing::Values(DiamondCase{0, 0, true}, DiamondCase{0, 1, false},
                                           DiamondCase{178.0, 12, true},
                                           DiamondCase{178.0, 13, false},
                                           DiamondCase{179.0, 15, true},
                                           DiamondCase{179.0, 16, false},
                                           DiamondCase{3 * 3600.0, 5000, true}));

TEST_F(EventsTest, ACreditUsesUpThePlayTimeBehindIt) {
    advance(std::chrono::seconds(179));
    ASSERT_FALSE(bob->event("diamondHandler", Json{{"amount", 15}}).contains("error"));
    // No time has passed since the 15 were granted, so even a single diamond is refused. After
    // another 179 s a further 15 are earned and the total is 30; had the first 179 s still
    // counted, the claim for 1 would have succeeded.
    EXPECT_EQ(bob->event("diamondHandler", Json{{"amount", 1}})["error"]["amount"], "NOT_EARNED");
    advance(std::chrono::seconds(179));
    Json again = bob->event("diamondHandler", Json{{"amount", 15}});
    ASSERT_FALSE(again.contains("error"));
    EXPECT_EQ(again["scriptData"]["diamonds"], 30);
}

TEST_F(EventsTest, DiamondAmountMustBeAWholeNonNegativeNumber) {
    // Covers a negative number, a numeric string, a fraction and null. All four give INVALID, not
    // NOT_EARNED, so the form of the amount is reported ahead of whether it was earned.
    for (Json amount : {Json(-1), Json("5"), Json(1.5), Json(nullptr)}) {
        EXPECT_EQ(bob->event("diamondHandler", Json{{"amount", amount}})["error"]["amount"],
                  "INVALID")
            << amount.dump();
    }
}

struct ScoreCase {
    int64_t wave;
    double seconds;
    bool accepted;
};

void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << "wave " << c.wave << " in " << c.seconds << " s";
}

class SingleScore : public EventsTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(SingleScore, OnlyPlausibleTimesAreBoarded) {
    // The board's name serves both as the event key and as the attribute holding the wave.
    Json answer = bob->event("SINGLE_HARD",
                             Json{{"SINGLE_HARD", GetParam().wave}, {"time", GetParam().seconds}});
    EXPECT_EQ(!answer.contains("error"), GetParam().accepted) << answer.dump();
    Json entries = bob->call("leaderboardEntries", Json{{"leaderboards", {"SINGLE_HARD"}}});
    // Checks the board as well as the answer: a refused score must leave no entry, and an accepted
    // one must create it.
    EXPECT_EQ(entries.contains("SINGLE_HARD"), GetParam().accepted) << entries.dump();
}

// The time limits are exclusive. Wave 10 at exactly 178.75 s is refused and passes at 179; wave 1
// fails at 10 s and passes at 10.01. Wave 0 is accepted after 5 s, while a negative wave is
// refused.
INSTANTIATE_TEST_SUITE_P(Plausibility, SingleScore,
                         ::testing::Values(ScoreCase{10, 178.75, false}, ScoreCase{10, 179, true},
                                           ScoreCase{1, 10, false}, ScoreCase{1, 10.01, true},
                                           ScoreCase{0, 5, true}, ScoreCase{-1, 5, false}));

TEST_F(EventsTest, SingleScoreKeepsTheBestAndNeedsTheTime) {
    EXPECT_EQ(bob->event("SINGLE_NORMAL", Json{{"SINGLE_NORMAL", 4}})["error"]["time"], "REQUIRED");
    bob->event("SINGLE_NORMAL", Json{{"SINGLE_NORMAL", 12}, {"time", 1000}});
    // The lower score is accepted but doesn't replace the better one: after 12 and then 7, both
    // the answer and the board still say 12.
    Json lower = bob->event("SINGLE_NORMAL", Json{{"SINGLE_NORMAL", 7}, {"time", 1000}});
    EXPECT_EQ(lower["scriptData"]["best"], 12);
    Json entries = bob->call("leaderboardEntries", Json{{"leaderboards", {"SINGLE_NORMAL"}}});
    // The outer key is the board and the inner one the attribute; for this board they happen to
    // have the same name.
    EXPECT_EQ(entries["SINGLE_NORMAL"]["SINGLE_NORMAL"], 12);
}

TEST_F(EventsTest, RatingEventWithoutAPlayedMatchChangesNothing) {
    // Here the event key and the attribute differ by the HS_ prefix, and the error is filed under
    // the attribute. The claimed rating of 5 must not create a board entry.
    Json answer = bob->event("HS_MULTI_NORMAL", Json{{"MULTI_NORMAL", 5}});
    EXPECT_EQ(answer["error"]["MULTI_NORMAL"], "NO_RECORDED_MATCH");
    Json entries = bob->call("leaderboardEntries", Json{{"leaderboards", {"HS_MULTI_NORMAL"}}});
    EXPECT_FALSE(entries.contains("HS_MULTI_NORMAL")) << entries.dump();
}

TEST_F(EventsTest, LeaveEventsCheckWhoAndWhat) {
    EXPECT_EQ(bob->event("leaveChallenge", Json{{"challengeId", ""}})["error"]["challengeId"],
              "UNKNOWN");
    EXPECT_EQ(bob->event("endChallenge", Json{{"challengeId", "nope"}})["error"]["challengeId"],
              "UNKNOWN");
    // Match "m" doesn't exist either, yet the answer is about the player: who is leaving is
    // checked before which match. With Bob's own id in the next call, the unknown match is
    // reported instead.
    EXPECT_EQ(bob->event("leaveMatch",
                         Json{{"playerid", "someone-else"}, {"matchid", "m"}})["error"]["playerid"],
              "NOT_YOU");
    EXPECT_EQ(
        bob->event("leaveMatch", Json{{"playerid", bob.id}, {"matchid", "m"}})["error"]["matchid"],
        "UNKNOWN");
    // Leaving out the player id is an error of its own; the server doesn't fill in the signed-in
    // player.
    EXPECT_EQ(bob->event("leaveMatch", Json{{"matchid", "m"}})["error"]["playerid"], "REQUIRED");
}

TEST_F(EventsTest, UnknownEventIsAnError) {
    // Three different faults get three answers: a key that names no event is UNKNOWN, a missing
    // key is REQUIRED, and attributes that aren't an object are INVALID.
    EXPECT_EQ(bob->event("noSuchEvent", Json::object())["error"]["eventKey"], "UNKNOWN");
    EXPECT_EQ(bob->call("event", Json::object())["error"]["eventKey"], "REQUIRED");
    EXPECT_EQ(bob->call("event", Json{{"eventKey", "checkVersion"},
                                      {"attributes", 3}})["error"]["attributes"],
              "INVALID");
}

}  // namespace
}  // namespace kw::test
