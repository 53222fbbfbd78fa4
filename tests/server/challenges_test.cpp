// Challenges held in memory are bounded: so many per challenger and per challenged player, and
// invitations that expired are dropped instead of being pushed again at every login.
#include "server_fixture.h"

namespace kw::test {
namespace {

using namespace std::chrono_literals;

// The recipient's limit is one above the sender's, so a single challenger runs into its own limit
// first and filling a recipient takes two challengers.
class ChallengeLimitTest : public ServerTest {
protected:
    void configure(server::ServerConfig& c) override {
        c.challengesPerSender = 3;
        c.challengesPerRecipient = 4;
    }
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before any player connects.
        if (IsSkipped())
            return;
        bob = player("Bob");
        al = player("Al");
    }
    Json challenge(Player& from, Player& to) {
        return from->call("createChallenge", Json{{"challengeShortCode", "friendChallenge"},
                                                  {"usersToChallenge", {to.id}},
                                                  {"message", "1"}});
    }
    // Invitations pushed to `p` until the connection goes quiet.
    int invitations(JsonClient& c) {
        // Each wait takes one push off the connection, so a second call counts only newer ones.
        // The count ends after 300 ms without a push, which every call pays once.
        int n = 0;
        while (c.waitPush("challengeIssued", 300ms))
            ++n;
        return n;
    }
    Player bob;
    Player al;
};

TEST_F(ChallengeLimitTest, AFloodOfChallengesIsCutAtTheSendersLimit) {
    int created = 0;
    for (int i = 0; i < 50; ++i) {
        Json answer = challenge(bob, al);
        if (!answer.contains("error"))
            ++created;
        else
            EXPECT_EQ(answer["error"]["challenges"], "TOO_MANY_OPEN") << answer.dump();
    }
    EXPECT_EQ(created, 3);
    EXPECT_EQ(invitations(*al.client), 3);
    al.client.reset();
    // Leaves the server time to notice the closed connection before Al logs in again.
    std::this_thread::sleep_for(200ms);
    auto back = connect();
    login(*back, "Al", "secret");
    EXPECT_EQ(invitations(*back), 3) << "pushed again at login: only what was created";
}

TEST_F(ChallengeLimitTest, AChallengedPlayerHoldsOnlySoManyInvitations) {
    Player cy = player("Cy");
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(challenge(bob, al).contains("error"));
    // Bob's three and this one make four, which fills Al's places. Cy has just one of three open,
    // so the next refusal can only come from the recipient's limit, and it is reported under
    // "usersToChallenge" and not "challenges".
    ASSERT_FALSE(challenge(cy, al).contains("error"));
    EXPECT_EQ(challenge(cy, al)["error"]["usersToChallenge"], "TOO_MANY_OPEN");
    Player dee = player("Dee");
    EXPECT_FALSE(challenge(cy, dee).contains("error")) << "others can still be challenged";
}

TEST_F(ChallengeLimitTest, ExpiredInvitationsAreDroppedAndNotPushedAgain) {
    // Al is offline while the challenges are made, so the login below is the first chance to push
    // them.
    al.client.reset();
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(challenge(bob, al).contains("error"));
    advance(121s);  // the invitations last 120 s by default
    auto back = connect();
    login(*back, "Al", "secret");
    EXPECT_EQ(invitations(*back), 0);
    // Bob's three expired challenges would fill his limit of 3 if they still counted, and this
    // fourth one would be refused.
    EXPECT_FALSE(challenge(bob, al).contains("error")) << "expired ones hold no place";
}

TEST_F(ChallengeLimitTest, AChallengeBothPlayersEndedHoldsNoPlace) {
    // Five rounds exceed both limits. If ended challenges kept their places, Bob's fourth, in
    // round 3, would already fail.
    for (int round = 0; round < 5; ++round) {
        Json made = challenge(bob, al);
        ASSERT_FALSE(made.contains("error")) << "round " << round << ": " << made.dump();
        std::string id = made["challengeInstanceId"];
        ASSERT_FALSE(
            al->call("acceptChallenge", Json{{"challengeInstanceId", id}}).contains("error"));
        // Both players leave and end the challenge before the next round starts; the test claims
        // nothing for one that only one side has ended.
        for (Player* p : {&bob, &al}) {
            EXPECT_FALSE(
                (*p)->event("leaveChallenge", Json{{"challengeId", id}}).contains("error"));
            EXPECT_FALSE((*p)->event("endChallenge", Json{{"challengeId", id}}).contains("error"));
        }
    }
}

}  // namespace
}  // namespace kw::test
