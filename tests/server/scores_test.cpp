// Single-player scores against the time the server saw: a match may not have lasted longer than
// the player's logged-in time not yet used by earlier scores, and the wave must fit that time.
#include "server_fixture.h"

namespace kw::test {
namespace {

using namespace std::chrono_literals;

class ScoresTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before a player is registered on a server that may not be running.
        if (IsSkipped())
            return;
        bob = player("Bob");
    }
    // The board's name serves both as the event key and as the field holding the wave:
    // "SINGLE_HARD" with wave 10 sends {"SINGLE_HARD": 10, "time": ...} under the event
    // SINGLE_HARD.
    Json post(Player& p, const std::string& board, int64_t wave, double seconds) {
        return p->event(board, Json{{board, wave}, {"time", seconds}});
    }
    bool boarded(Player& p, const std::string& board) {
        return p->call("leaderboardEntries", Json{{"leaderboards", {board}}}).contains(board);
    }
    static std::chrono::milliseconds seconds(double s) {
        return std::chrono::milliseconds(static_cast<int64_t>(s * 1000));
    }
    Player bob;
};

// One upload and its expected outcome. refusedField is the key looked for inside "error", so it
// also states which of the two figures is blamed.
struct SeenCase {
    const char* name;
    double seenSeconds;  // logged in this long before the upload
    int64_t wave;
    double time;
    const char* refusedField;  // nullptr when accepted
};

// GoogleTest finds this overload by argument lookup and prints the case's name; otherwise it would
// dump the struct's raw bytes.
void PrintTo(const SeenCase& c, std::ostream* os) {
    *os << c.name;
}

class SeenScore : public ScoresTest, public ::testing::WithParamInterface<SeenCase> {};

TEST_P(SeenScore, TheMatchFitsTheTimeTheServerSaw) {
    advance(seconds(GetParam().seenSeconds));
    Json answer = post(bob, "SINGLE_NORMAL", GetParam().wave, GetParam().time);
    if (GetParam().refusedField) {
        EXPECT_TRUE(answer["error"].contains(GetParam().refusedField)) << answer.dump();
    } else {
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
    }
    // The board must hold an entry exactly when the upload was accepted, so a refusal that still
    // stored the score would fail here.
    EXPECT_EQ(boarded(bob, "SINGLE_NORMAL"), GetParam().refusedField == nullptr);
}

// The cases sit on both sides of each limit. 179 s claimed after 178 s seen is refused, after 179
// s accepted, so equality passes. Wave 10 passes with 179 s but not with 178.75 s, however long
// the session was.
INSTANTIATE_TEST_SUITE_P(
    Session, SeenScore,
    ::testing::Values(SeenCase{"hugeWaveOnANewAccount", 1, 100000, 1e10, "time"},
                      SeenCase{"longerThanTheSession", 178, 10, 179, "time"},
                      SeenCase{"asLongAsTheSession", 179, 10, 179, nullptr},
                      SeenCase{"shorterThanTheSession", 3600, 10, 179, nullptr},
                      SeenCase{"waveBeyondItsOwnTime", 3600, 10, 178.75, "SINGLE_NORMAL"},
                      SeenCase{"waveBeyondTheSession", 100, 10, 100, "SINGLE_NORMAL"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ScoresTest, BestsUploadedTogetherShareTheSessionTime) {
    advance(400s);
    EXPECT_FALSE(post(bob, "SINGLE_NORMAL", 10, 179).contains("error"));
    EXPECT_FALSE(post(bob, "SINGLE_HARD", 10, 179).contains("error"));
    EXPECT_EQ(post(bob, "SINGLE_IMPOSSIBLE", 10, 179)["error"]["time"], "LONGER_THAN_SESSION")
        << "two matches of 179 s used up 358 of the 400 s seen";
    // 400 - 179 - 179 leaves 42 s, enough for 40. It also shows that the refused upload above used
    // up none of the time.
    EXPECT_FALSE(post(bob, "SINGLE_IMPOSSIBLE", 3, 40).contains("error"));
}

TEST_F(ScoresTest, TimeSeenInAnEarlierSessionCountsAndTimeAwayDoesNot) {
    advance(300s);
    bob.client.reset();
    // The close must be noticed before the clock jumps, or the 1000 s away would count as
    // logged-in time.
    std::this_thread::sleep_for(200ms);  // the server sees the close on its own loop
    advance(1000s);
    auto back = connect();
    ASSERT_FALSE(login(*back, "Bob", "secret").contains("error"));
    // 400 s exceeds the 300 s played, but would pass if the time away counted. The accepted 250 s
    // then leaves 50, too little for the last upload's 60.
    Json tooLong = back->event("SINGLE_HARD", Json{{"SINGLE_HARD", 12}, {"time", 400}});
    EXPECT_EQ(tooLong["error"]["time"], "LONGER_THAN_SESSION") << tooLong.dump();
    Json played = back->event("SINGLE_HARD", Json{{"SINGLE_HARD", 10}, {"time", 250}});
    EXPECT_FALSE(played.contains("error")) << played.dump();
    EXPECT_EQ(back->event("SINGLE_HARD", Json{{"SINGLE_HARD", 4}, {"time", 60}})["error"]["time"],
              "LONGER_THAN_SESSION");
}

TEST_F(ScoresTest, SeveralConnectionsDoNotMultiplyTheTime) {
    // Player keeps no token, so Bob logs in again on his open connection to get one for the
    // second.
    std::string token = login(*bob.client, "Bob", "secret")["authToken"];
    auto second = connect();
    ASSERT_FALSE(second->call("resume", Json{{"authToken", token}}).contains("error"));
    advance(200s);
    // Two connections over 200 s still give 200 s, so 21 remain after this upload. Counted per
    // connection, 400 - 179 would leave 221 and the next would wrongly pass.
    EXPECT_FALSE(post(bob, "SINGLE_NORMAL", 10, 179).contains("error"));
    EXPECT_EQ(
        second->event("SINGLE_HARD", Json{{"SINGLE_HARD", 10}, {"time", 179}})["error"]["time"],
        "LONGER_THAN_SESSION");
}

}  // namespace
}  // namespace kw::test
