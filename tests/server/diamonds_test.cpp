// Diamond credits backed by play the server has seen: a claim is credited out of what accepted
// scores and recorded matches are worth, each once, whether it comes before or after them.
#include "server_fixture.h"

namespace kw::test {
namespace {

using namespace std::chrono_literals;

class DiamondsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        bob = player("Bob");
    }
    Json claim(JsonClient& c, int64_t amount) {
        return c.event("diamondHandler", Json{{"amount", amount}});
    }
    Json score(JsonClient& c, const std::string& board, int64_t wave, double seconds) {
        Json answer = c.event(board, Json{{board, wave}, {"time", seconds}});
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
        return answer;
    }
    int64_t balance(JsonClient& c) {
        return c.call("accountDetails", Json::object())["currencies"]["diamonds"];
    }
    Player bob;
};

TEST_F(DiamondsTest, WaitingEarnsNothing) {
    advance(70s);
    claim(*bob.client, 3);
    EXPECT_EQ(balance(*bob.client), 0);
    advance(41min);
    claim(*bob.client, 1000);
    EXPECT_EQ(balance(*bob.client), 0);
}

struct WorthCase {
    const char* board;
    int64_t wave;
    int64_t claimed;
    int64_t credited;
};

void PrintTo(const WorthCase& c, std::ostream* os) {
    *os << c.claimed << " after wave " << c.wave << " of " << c.board;
}

class ScoreWorth : public DiamondsTest, public ::testing::WithParamInterface<WorthCase> {};

TEST_P(ScoreWorth, AScoreBacksWhatItsEndOfMatchRewardWas) {
    advance(1h);
    score(*bob.client, GetParam().board, GetParam().wave, 3000);
    claim(*bob.client, GetParam().claimed);
    EXPECT_EQ(balance(*bob.client), GetParam().credited);
}

// Wave 10's reward is 5, times 1, 1.5 (rounded down) and 3 by difficulty; wave 4 pays nothing.
INSTANTIATE_TEST_SUITE_P(Rewards, ScoreWorth,
                         ::testing::Values(WorthCase{"SINGLE_NORMAL", 10, 5, 5},
                                           WorthCase{"SINGLE_NORMAL", 10, 6, 5},
                                           WorthCase{"SINGLE_HARD", 10, 7, 7},
                                           WorthCase{"SINGLE_HARD", 10, 8, 7},
                                           WorthCase{"SINGLE_IMPOSSIBLE", 10, 15, 15},
                                           WorthCase{"SINGLE_IMPOSSIBLE", 10, 16, 15},
                                           WorthCase{"SINGLE_IMPOSSIBLE", 4, 1, 0}));

TEST_F(DiamondsTest, TheEndOfMatchClaimIsCreditedWhenItsScoreArrives) {
    // The game claims at the end of the match and uploads the best later, at the leaderboard.
    advance(200s);
    Json early = claim(*bob.client, 15);
    EXPECT_FALSE(early.contains("error")) << early.dump();
    EXPECT_EQ(early["scriptData"]["diamonds"], 0) << "nothing is credited before its play is seen";
    score(*bob.client, "SINGLE_IMPOSSIBLE", 10, 179);
    EXPECT_EQ(balance(*bob.client), 15);
    // Each score pays once: the same claim again is not credited.
    claim(*bob.client, 15);
    EXPECT_EQ(balance(*bob.client), 15);
}

TEST_F(DiamondsTest, TheBufferSentAtLoginIsCreditedByTheUploadThatFollows) {
    advance(200s);  // the match, played while logged in; the game was closed before uploading
    bob.client.reset();
    std::this_thread::sleep_for(200ms);
    advance(10h);
    auto back = connect();
    ASSERT_FALSE(login(*back, "Bob", "secret").contains("error"));
    EXPECT_FALSE(claim(*back, 15).contains("error"));
    score(*back, "SINGLE_IMPOSSIBLE", 10, 179);
    EXPECT_EQ(balance(*back), 15);
}

TEST_F(DiamondsTest, AClaimBeyondAnyPlayTheServerSawIsRefused) {
    advance(200s);
    EXPECT_EQ(claim(*bob.client, 16)["error"]["amount"], "NOT_EARNED")
        << "no match of 200 s pays more than 15";
    EXPECT_FALSE(claim(*bob.client, 15).contains("error"));
    EXPECT_EQ(claim(*bob.client, 1)["error"]["amount"], "NOT_EARNED")
        << "the 15 already claimed is all that time could back";
    EXPECT_FALSE(claim(*bob.client, 0).contains("error")) << "nothing is always fine";
}

TEST_F(DiamondsTest, AmountMustBeAWholeNonNegativeNumber) {
    for (Json amount : {Json(-1), Json("5"), Json(1.5), Json(nullptr)}) {
        EXPECT_EQ(bob->event("diamondHandler", Json{{"amount", amount}})["error"]["amount"],
                  "INVALID")
            << amount.dump();
    }
}

}  // namespace
}  // namespace kw::test
