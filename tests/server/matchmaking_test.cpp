// Matchmaking by short code and skill, private groups, cancel, time-out, and challenges end to end.
#include "server_fixture.h"

namespace kw::test {
namespace {

// Bob and Al are logged in before each test. A request's answer, errors included, is handed
// straight back by the helpers so that tests can check refusals; pairings, time-outs and challenge
// news arrive separately as pushes, read with waitPush.
class MatchmakingTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so without this check the
        // players would be created on a fixture that was never set up.
        if (IsSkipped())
            return;
        bob = player("Bob");
        al = player("Al");
    }
    Json search(Player& p, const std::string& code, int skill, const std::string& group = "") {
        Json fields{{"matchShortCode", code}, {"skill", skill}};
        // An empty group leaves the field out of the request, which makes it a public search
        // rather than one for a group named "".
        if (!group.empty())
            fields["matchGroup"] = group;
        return p->call("matchmaking", fields);
    }
    Json challenge(Player& from, Player& to, const std::string& difficulty) {
        // Exactly two players are asked for, so the one acceptance by `to` is enough to start it.
        // The difficulty travels as the message and reaches the challenged player unchanged.
        return from->call("createChallenge", Json{{"challengeShortCode", "friendChallenge"},
                                                  {"usersToChallenge", {to.id}},
                                                  {"message", difficulty},
                                                  {"minPlayers", 2},
                                                  {"maxPlayers", 2}});
    }
    Player bob;
    Player al;
};

TEST_F(MatchmakingTest, SameCodeAndSkillArePaired) {
    ASSERT_FALSE(search(bob, "normalmatch", 1).contains("error"));
    ASSERT_FALSE(search(al, "normalmatch", 1).contains("error"));
    auto forBob = bob->waitPush("matchFound");
    auto forAl = al->waitPush("matchFound");
    // Both pushes must have come before either is dereferenced below.
    ASSERT_TRUE(forBob && forAl);
    EXPECT_EQ((*forBob)["matchId"], (*forAl)["matchId"]);
    EXPECT_EQ((*forBob)["host"], config_.publicHost);
    EXPECT_EQ((*forBob)["port"], server_->relayPort());
    // The match is shared but the token is each player's own: the relay tells by it which peer has
    // joined.
    EXPECT_NE((*forBob)["accessToken"], (*forAl)["accessToken"]);
    EXPECT_EQ((*forBob)["matchShortCode"], "normalmatch");
    const Json& participants = (*forBob)["participants"];
    ASSERT_EQ(participants.size(), 2u);
    // Seats follow the order of the searches: Bob asked first and is peer 1, Al is peer 2. Both
    // players get the same list.
    EXPECT_EQ(participants[0]["displayName"], "Bob");
    EXPECT_EQ(participants[0]["peerId"], 1);
    EXPECT_EQ(participants[0]["id"], bob.id);
    EXPECT_EQ(participants[1]["displayName"], "Al");
    EXPECT_EQ(participants[1]["peerId"], 2);
    EXPECT_EQ((*forAl)["participants"], participants);
}

TEST_F(MatchmakingTest, DifferentDifficultiesAreNotPaired) {
    search(bob, "normalmatch", 1);
    // Each search carries the skill that belongs to its code, 1 for normal and 2 for hard, so both
    // are accepted and only the difference between them keeps the players apart.
    search(al, "hardmatch", 2);
    // Both time out instead.
    EXPECT_EQ((*bob->waitPush("matchNotFound"))["matchShortCode"], "normalmatch");
    EXPECT_EQ((*al->waitPush("matchNotFound"))["matchShortCode"], "hardmatch");
}

TEST_F(MatchmakingTest, SkillMustBeTheOneOfTheCode) {
    EXPECT_EQ(search(bob, "normalmatch", 2)["error"]["skill"], "INVALID");
    // A challenge's code is no matchmaking code. The error names the code and not the skill, so
    // the two refusals can be told apart.
    EXPECT_EQ(search(bob, "friendChallenge", 2)["error"]["matchShortCode"], "UNKNOWN");
    EXPECT_EQ(bob->call("matchmaking", Json{{"matchShortCode", "hardmatch"}})["error"]["skill"],
              "REQUIRED");
}

TEST_F(MatchmakingTest, MistypedGroupIsRefusedAndStartsNoSearch) {
    Json refused = bob->call(
        "matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}, {"matchGroup", 7}});
    EXPECT_EQ(refused["error"]["matchGroup"], "INVALID") << refused.dump();
    // Had Bob landed in the public pool, Al would be paired with him instead of running out.
    ASSERT_FALSE(search(al, "normalmatch", 1).contains("error"));
    EXPECT_TRUE(al->waitPush("matchNotFound"));
    // A wait of zero looks only at what has already arrived, which is enough here because Al's
    // search is over.
    EXPECT_FALSE(al->waitPush("matchFound", std::chrono::milliseconds(0)));
    // A pairing would have reached Bob before the answer to anything he asks next.
    ASSERT_FALSE(bob->call("accountDetails", Json::object()).contains("error"));
    EXPECT_FALSE(bob->waitPush("matchFound", std::chrono::milliseconds(0)));
}

TEST_F(MatchmakingTest, CancelledSearchIsNotPairedNorTimedOut) {
    search(bob, "hardmatch", 2);
    // A cancel names only the code; unlike a search it needs no skill.
    Json cancel =
        bob->call("matchmaking", Json{{"matchShortCode", "hardmatch"}, {"action", "cancel"}});
    ASSERT_FALSE(cancel.contains("error"));
    // Al searches for the very thing Bob gave up. Were Bob still queued, the two would be paired
    // and Al would never time out.
    search(al, "hardmatch", 2);
    EXPECT_TRUE(al->waitPush("matchNotFound"));
    // Bob's search began before Al's, which has just run out, so a time-out still pending for Bob
    // would show up within this wait.
    EXPECT_FALSE(bob->waitPush("matchNotFound", std::chrono::milliseconds(800)));
}

TEST_F(MatchmakingTest, CancelWithoutASearchIsHarmless) {
    Json cancel =
        bob->call("matchmaking", Json{{"matchShortCode", "impossiblematch"}, {"action", "cancel"}});
    EXPECT_FALSE(cancel.contains("error")) << cancel.dump();
}

TEST_F(MatchmakingTest, DisconnectedSearcherIsForgotten) {
    search(bob, "normalmatch", 1);
    // Dropping the client closes the connection with no cancel sent, so the server has to remove
    // the search by itself.
    bob.client.reset();
    // The close reaches the server's loop a moment later; nothing to wait on from outside.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    search(al, "normalmatch", 1);
    EXPECT_FALSE(al->waitPush("matchFound", std::chrono::milliseconds(300)));
}

TEST_F(MatchmakingTest, PrivateGroupNeedsAStartedChallengeOfYours) {
    // Three refusals with the same answer: an id no challenge has, a challenge not yet accepted,
    // and, for Eve, a started one she has no part in.
    EXPECT_EQ(search(bob, "hardmatch", 2, "made-up")["error"]["matchGroup"], "NOT_ALLOWED");
    std::string id = challenge(bob, al, "1.2")["challengeInstanceId"];
    // Issued but not accepted yet.
    EXPECT_EQ(search(bob, "hardmatch", 2, id)["error"]["matchGroup"], "NOT_ALLOWED");
    // The acceptance starts the challenge, so Eve's refusal below can only come from her not being
    // one of its players.
    ASSERT_FALSE(al->call("acceptChallenge", Json{{"challengeInstanceId", id}}).contains("error"));
    Player eve = player("Eve");
    EXPECT_EQ(search(eve, "hardmatch", 2, id)["error"]["matchGroup"], "NOT_ALLOWED");
}

TEST_F(MatchmakingTest, ChallengeEndToEnd) {
    Json made = challenge(bob, al, "1.4");
    ASSERT_FALSE(made.contains("error")) << made.dump();
    std::string id = made["challengeInstanceId"];
    auto issued = al->waitPush("challengeIssued");
    ASSERT_TRUE(issued);
    EXPECT_EQ((*issued)["challengeId"], id);
    EXPECT_EQ((*issued)["challengerName"], "Bob");
    EXPECT_EQ((*issued)["message"], "1.4");

    ASSERT_FALSE(al->call("acceptChallenge", Json{{"challengeInstanceId", id}}).contains("error"));
    // The challenger is told of the start as well as the player who accepted.
    for (Player* p : {&bob, &al}) {
        auto started = (*p)->waitPush("challengeStarted");
        ASSERT_TRUE(started) << p->name;
        EXPECT_EQ((*started)["challengeId"], id);
    }
    // A player searching the same code outside the group does not take a seat.
    Player eve = player("Eve");
    // Eve searches first, so she is already waiting when Bob arrives. If the group were ignored,
    // she and not Al would be paired with him.
    search(eve, "hardmatch", 2);
    search(bob, "hardmatch", 2, id);
    search(al, "hardmatch", 2, id);
    auto found = al->waitPush("matchFound");
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["participants"][0]["id"], bob.id);
    EXPECT_EQ((*found)["participants"][1]["id"], al.id);
    EXPECT_EQ((*found)["matchGroup"], id);
    EXPECT_TRUE(eve->waitPush("matchNotFound"));

    // Both players leave and end it after the match, as the game does; strangers cannot.
    EXPECT_FALSE(bob->event("leaveChallenge", Json{{"challengeId", id}}).contains("error"));
    // Bob may end the challenge after leaving it, and Al may end it after Bob has: the second end
    // is no error, so neither client depends on being first.
    EXPECT_FALSE(bob->event("endChallenge", Json{{"challengeId", id}}).contains("error"));
    EXPECT_FALSE(al->event("endChallenge", Json{{"challengeId", id}}).contains("error"));
    EXPECT_TRUE(eve->event("endChallenge", Json{{"challengeId", id}}).contains("error"));
}

TEST_F(MatchmakingTest, DeclinedChallengeCannotBeAccepted) {
    std::string id = challenge(bob, al, "1")["challengeInstanceId"];
    EXPECT_FALSE(al->call("declineChallenge", Json{{"challengeInstanceId", id}}).contains("error"));
    // A declined challenge is still known to the server, hence NOT_OPEN here and not UNKNOWN.
    EXPECT_EQ(al->call("acceptChallenge",
                       Json{{"challengeInstanceId", id}})["error"]["challengeInstanceId"],
              "NOT_OPEN");
    EXPECT_FALSE(bob->waitPush("challengeStarted", std::chrono::milliseconds(300)));
}

TEST_F(MatchmakingTest, OnlyTheChallengedAnswersBeforeTheInvitationExpires) {
    // Each round makes its own challenge, because the expired answer uses up the previous one.
    for (const char* request : {"acceptChallenge", "declineChallenge"}) {
        SCOPED_TRACE(request);
        std::string id = challenge(bob, al, "1")["challengeInstanceId"];
        // The challenger gets the same answer as for an id that does not exist. His attempt leaves
        // the invitation in place: Al is told below that it expired.
        EXPECT_EQ(
            bob->call(request, Json{{"challengeInstanceId", id}})["error"]["challengeInstanceId"],
            "UNKNOWN");
        // The server's clock is moved instead of waiting; 121 seconds are past the invitation's
        // life.
        advance(std::chrono::seconds(121));
        EXPECT_EQ(
            al->call(request, Json{{"challengeInstanceId", id}})["error"]["challengeInstanceId"],
            "EXPIRED");
        EXPECT_EQ(
            al->call(request, Json{{"challengeInstanceId", id}})["error"]["challengeInstanceId"],
            "UNKNOWN");  // once told, it is gone
        EXPECT_EQ(al->call(request, Json::object())["error"]["challengeInstanceId"], "REQUIRED");
    }
}

TEST_F(MatchmakingTest, ChallengeRefusals) {
    EXPECT_EQ(challenge(bob, bob, "1")["error"]["usersToChallenge"], "SELF");
    // Al is a valid target, so the code alone is at fault; in the next request it is the other way
    // round.
    EXPECT_EQ(bob->call("createChallenge",
                        Json{{"challengeShortCode", "other"},
                             {"usersToChallenge", {al.id}}})["error"]["challengeShortCode"],
              "UNKNOWN");
    EXPECT_EQ(bob->call("createChallenge",
                        Json{{"challengeShortCode", "friendChallenge"},
                             {"usersToChallenge", {"nobody"}}})["error"]["usersToChallenge"],
              "NOT_FOUND");
}

TEST_F(MatchmakingTest, InvitationWaitsForAnAbsentPlayer) {
    al.client.reset();
    // Gives the server time to notice the close, so that the invitation is made while Al has no
    // connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string id = challenge(bob, al, "1.2")["challengeInstanceId"];
    auto back = connect();
    // The new connection makes no request for invitations; logging in is what brings the one that
    // was kept.
    login(*back, "Al", "secret");
    auto issued = back->waitPush("challengeIssued");
    ASSERT_TRUE(issued);
    EXPECT_EQ((*issued)["challengeId"], id);
}

}  // namespace
}  // namespace kw::test
