// Custom events: version check, single-player boards, rating events and the leave events.
// Diamond credits have their own tests (diamonds_test.cpp).
#include "server_fixture.h"

namespace kw::test {
namespace {

// Starts each test with Bob's player, so a test body can send events through bob at once.
// GoogleTest builds a new fixture object for each test and for each parameter row, so no test sees
// a Player left by another.
class EventsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip raised in the base SetUp() returns only from that function. Without this check
        // player() would still run for a skipped test.
        if (IsSkipped())
            return;
        bob = player("Bob");
    }
    Player bob;
};

// The id is a double, so each row reaches Json as a floating-point value, even where it is written
// as a whole number.
struct VersionCase {
    double versionId;
    bool allowed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VersionCase.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << "versionId " << c.versionId;
}

class CheckVersion : public EventsTest, public ::testing::WithParamInterface<VersionCase> {};

// A version that is too old is a normal answer, not an error: 104001 must give no "error" and no
// "true", 104002 no "error" but a "true". A refusal may therefore not contain that word anywhere,
// not even in another field.
TEST_P(CheckVersion, AgainstTheMinimum) {
    Json answer = bob->event("checkVersion", Json{{"versionId", GetParam().versionId}});
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    // The game only looks for "true" anywhere in the text.
    EXPECT_EQ(bob->lastText().find("true") != std::string::npos, GetParam().allowed)
        << bob->lastText();
}

INSTANTIATE_TEST_SUITE_P(Minimum104002, CheckVersion,
                         ::testing::Values(VersionCase{104001, false}, VersionCase{104002, true},
                                           VersionCase{210003, true}, VersionCase{0, false},
                                           VersionCase{104002.0, true}));

// The quoted "104002" would pass the minimum if it were converted, so its error shows that text is
// not read as a number.
TEST_F(EventsTest, CheckVersionNeedsANumber) {
    EXPECT_TRUE(bob->event("checkVersion", Json::object()).contains("error"));
    EXPECT_TRUE(bob->event("checkVersion", Json{{"versionId", "104002"}}).contains("error"));
}

// Seconds are fractional because the limits are probed closely, as with 10 against 10.01.
struct ScoreCase {
    int64_t wave;
    double seconds;
    bool accepted;
};

void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << "wave " << c.wave << " in " << c.seconds << " s";
}

class SingleScore : public EventsTest, public ::testing::WithParamInterface<ScoreCase> {};

// The verdict is checked twice, in the answer and on the board read back. Wave 10 in 178.75 s must
// give an error and also leave no SINGLE_HARD entry; in 179 s it must give neither an error nor an
// empty board. This relies on Bob having no entry beforehand.
TEST_P(SingleScore, OnlyPlausibleTimesAreBoarded) {
    advance(std::chrono::hours(1));  // logged in long enough for any of these matches
    Json answer = bob->event("SINGLE_HARD",
                             Json{{"SINGLE_HARD", GetParam().wave}, {"time", GetParam().seconds}});
    EXPECT_EQ(!answer.contains("error"), GetParam().accepted) << answer.dump();
    Json entries = bob->call("leaderboardEntries", Json{{"leaderboards", {"SINGLE_HARD"}}});
    EXPECT_EQ(entries.contains("SINGLE_HARD"), GetParam().accepted) << entries.dump();
}

// The rows sit on both sides of each limit. For wave 1 exactly 10 s is still refused, so that
// bound is exclusive; wave 0 is a valid score and -1 is not.
INSTANTIATE_TEST_SUITE_P(Plausibility, SingleScore,
                         ::testing::Values(ScoreCase{10, 178.75, false}, ScoreCase{10, 179, true},
                                           ScoreCase{1, 10, false}, ScoreCase{1, 10.01, true},
                                           ScoreCase{0, 5, true}, ScoreCase{-1, 5, false}));

TEST_F(EventsTest, SingleScoreKeepsTheBestAndNeedsTheTime) {
    advance(std::chrono::hours(1));
    EXPECT_EQ(bob->event("SINGLE_NORMAL", Json{{"SINGLE_NORMAL", 4}})["error"]["time"], "REQUIRED");
    bob->event("SINGLE_NORMAL", Json{{"SINGLE_NORMAL", 12}, {"time", 1000}});
    // A lower wave is not refused: the answer reports the best that stands, 12, and the board read
    // afterwards must agree.
    Json lower = bob->event("SINGLE_NORMAL", Json{{"SINGLE_NORMAL", 7}, {"time", 1000}});
    EXPECT_EQ(lower["scriptData"]["best"], 12);
    Json entries = bob->call("leaderboardEntries", Json{{"leaderboards", {"SINGLE_NORMAL"}}});
    EXPECT_EQ(entries["SINGLE_NORMAL"]["SINGLE_NORMAL"], 12);
}

// The event key and its attribute differ by the HS_ prefix, and the error is filed under the
// attribute.
TEST_F(EventsTest, RatingEventWithoutAPlayedMatchChangesNothing) {
    Json answer = bob->event("HS_MULTI_NORMAL", Json{{"MULTI_NORMAL", 5}});
    EXPECT_EQ(answer["error"]["MULTI_NORMAL"], "NO_RECORDED_MATCH");
    Json entries = bob->call("leaderboardEntries", Json{{"leaderboards", {"HS_MULTI_NORMAL"}}});
    EXPECT_FALSE(entries.contains("HS_MULTI_NORMAL")) << entries.dump();
}

TEST_F(EventsTest, LeaveEventsCheckWhoAndWhat) {
    // An empty id counts as sent, hence UNKNOWN and not REQUIRED.
    EXPECT_EQ(bob->event("leaveChallenge", Json{{"challengeId", ""}})["error"]["challengeId"],
              "UNKNOWN");
    EXPECT_EQ(bob->event("endChallenge", Json{{"challengeId", "nope"}})["error"]["challengeId"],
              "UNKNOWN");
    EXPECT_EQ(bob->event("leaveMatch",
                         Json{{"playerid", "someone-else"}, {"matchid", "m"}})["error"]["playerid"],
              "NOT_YOU");
    // The same match id as in the call before, now with Bob's own id, so the refusal moves from
    // the player to the match.
    EXPECT_EQ(
        bob->event("leaveMatch", Json{{"playerid", bob.id}, {"matchid", "m"}})["error"]["matchid"],
        "UNKNOWN");
    EXPECT_EQ(bob->event("leaveMatch", Json{{"matchid", "m"}})["error"]["playerid"], "REQUIRED");
}

TEST_F(EventsTest, UnknownEventIsAnError) {
    EXPECT_EQ(bob->event("noSuchEvent", Json::object())["error"]["eventKey"], "UNKNOWN");
    // Uses call() to build the request by hand, since a request without an eventKey, or with
    // attributes that are no object, is what is tested here.
    EXPECT_EQ(bob->call("event", Json::object())["error"]["eventKey"], "REQUIRED");
    EXPECT_EQ(bob->call("event", Json{{"eventKey", "checkVersion"},
                                      {"attributes", 3}})["error"]["attributes"],
              "INVALID");
}

}  // namespace
}  // namespace kw::test
