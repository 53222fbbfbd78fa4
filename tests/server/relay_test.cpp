// The relay: seats by token, ready, forwarding with the sender stamped, disconnects, bad frames,
// and the ratings it decides.
#include "relay_fixture.h"

namespace kw::test {
namespace {

TEST_F(RelayTest, ReadyOnlyWhenBothAreIn) {
    auto found = match();
    auto one = connectRelay();
    one->join(found.first["accessToken"]);
    ASSERT_TRUE(one->waitFor(relay::kJoined));
    // Proves an absence: with one seat filled, Ready must not arrive within 200 ms. The kJoined
    // wait above comes first so that the silence cannot be put down to a join still under way.
    EXPECT_FALSE(one->waitFor(relay::kReady, std::chrono::milliseconds(200)));
    auto two = connectRelay();
    two->join(found.second["accessToken"]);
    auto connected = one->waitFor(relay::kPeerConnected);
    ASSERT_TRUE(connected);
    // A player is told the other one's number, not its own. The holder of the first token is peer
    // 1 and the holder of the second is peer 2, so one hears of 2 and, below, two hears of 1.
    EXPECT_EQ(connected->peer, 2);
    EXPECT_TRUE(one->waitFor(relay::kReady));
    auto seen = two->waitFor(relay::kPeerConnected);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->peer, 1);
    EXPECT_TRUE(two->waitFor(relay::kReady));
}

TEST_F(RelayTest, ForwardsToTheNamedPeerWithTheSenderStamped) {
    auto [one, two] = seat(match());
    RelayRecord chat;
    chat.setString(1, "hi").setString(2, "9.5.7").setString(3, "Bob");
    // The target list names the sender's own number as well as the other peer's, which is what
    // makes the missing echo worth testing.
    one->send(1, chat, {1, 2});
    auto got = two->waitFor(relay::kPacket);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->opCode, 1);
    EXPECT_EQ(got->peer, 1);
    EXPECT_EQ(got->record, chat);

    RelayRecord mercs;
    mercs.setInt(1, 3).setInt(12, 1);
    two->send(3, mercs, {1});
    auto back = one->waitFor(relay::kPacket);
    ASSERT_TRUE(back);
    // The op code tells this reply from the chat. As one was a target of its own chat, an echoed
    // copy could turn up here with op code 1 instead of 3.
    EXPECT_EQ(back->opCode, 3);
    EXPECT_EQ(back->peer, 2);
    EXPECT_EQ(back->record.getInt(12), 1);
    // Chat to both peers is not echoed to its sender.
    EXPECT_FALSE(two->waitFor(relay::kPacket, std::chrono::milliseconds(200)));
}

TEST_F(RelayTest, DisconnectIsReportedAndForfeits) {
    auto [one, two] = seat(match());
    // Destroying the client drops its connection without a word to the relay. The first seat is
    // Bob's, so Al is the one left and the one who gains the 5 points.
    one.reset();
    auto gone = two->waitFor(relay::kPeerDisconnected);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->peer, 1);
    EXPECT_TRUE(waitRating(al, "HS_MULTI_NORMAL", 5));
    // Read without waiting, because Al's new rating has already shown up by now. Bob had nothing
    // to lose, so the forfeit leaves him at 0.
    EXPECT_EQ(rating(bob, "HS_MULTI_NORMAL"), 0);
}

TEST_F(RelayTest, DeadDecidesTheMatchOnceAndRatingsNeverGoBelowZero) {
    auto [one, two] = seat(match("impossiblematch", 3));
    // "Alive" uses the same op code as "Dead" but must not settle anything. Waiting for it to
    // arrive before two answers fixes the order in which the relay handles the messages.
    one->send(2, laneState("Alive"), {2});
    ASSERT_TRUE(two->waitFor(relay::kPacket));
    two->send(2, laneState("Dead"), {1});
    ASSERT_TRUE(one->waitFor(relay::kPacket));
    // The sender of "Dead" is the loser. Al sits in the second seat and reports it, so Bob goes
    // from 0 to 5 while Al, who would fall below zero, stays at 0.
    EXPECT_TRUE(waitRating(bob, "HS_MULTI_IMPOSSIBLE", 5));
    EXPECT_EQ(rating(al, "HS_MULTI_IMPOSSIBLE"), 0);
    // A later "Dead" from the winner and the disconnects change nothing more.
    one->send(2, laneState("Dead"), {2});
    ASSERT_TRUE(two->waitFor(relay::kPacket));
    one.reset();
    two.reset();
    // The game's own figure is not believed: a claimed +50 is acknowledged, not added.
    Json claim = al->event("HS_MULTI_IMPOSSIBLE", Json{{"MULTI_IMPOSSIBLE", 50}});
    EXPECT_FALSE(claim.contains("error")) << claim.dump();
    EXPECT_EQ(claim["scriptData"]["rating"], 0);
    EXPECT_EQ(rating(bob, "HS_MULTI_IMPOSSIBLE"), 5);
    EXPECT_EQ(rating(al, "HS_MULTI_IMPOSSIBLE"), 0);

    // A second match: the loser loses 5 of 5, the winner climbs to 5.
    auto [three, four] = seat(match("impossiblematch", 3));
    three->send(2, laneState("Dead"), {2});
    EXPECT_TRUE(waitRating(al, "HS_MULTI_IMPOSSIBLE", 5));
    EXPECT_EQ(rating(bob, "HS_MULTI_IMPOSSIBLE"), 0);
}

TEST_F(RelayTest, ChallengeMatchCountsOnTheBoardOfItsDifficulty) {
    // The id returned here is later passed by both players as matchGroup, which pairs them with
    // each other. The message "1" carries the difficulty the rating must follow.
    std::string id = bob->call("createChallenge", Json{{"challengeShortCode", "friendChallenge"},
                                                       {"usersToChallenge", {al.id}},
                                                       {"message", "1"}})["challengeInstanceId"];
    al->call("acceptChallenge", Json{{"challengeInstanceId", id}});
    bob->call("matchmaking",
              Json{{"matchShortCode", "hardmatch"}, {"skill", 2}, {"matchGroup", id}});
    al->call("matchmaking",
             Json{{"matchShortCode", "hardmatch"}, {"skill", 2}, {"matchGroup", id}});
    auto b = bob->waitPush("matchFound");
    auto a = al->waitPush("matchFound");
    ASSERT_TRUE(a && b);
    // Bob's push is put first, so one is his seat and his "Dead" below hands the win to Al.
    auto [one, two] = seat({*b, *a});
    one->send(2, laneState("Dead"), {2});
    // Both players searched with "hardmatch" and skill 2, yet the points land on the normal board,
    // because the challenge was made with "1". The hard board has to answer -1, not the 0 that a
    // lost match leaves on a board.
    EXPECT_TRUE(waitRating(al, "HS_MULTI_NORMAL", 5));
    EXPECT_EQ(rating(al, "HS_MULTI_HARD"), -1);
}

TEST_F(RelayTest, OnlyTheMatchTokensGetInAndEachOnce) {
    auto found = match();
    auto stranger = connectRelay();
    stranger->join("not-a-token");
    auto refused = stranger->waitFor(relay::kError);
    ASSERT_TRUE(refused);
    // In an error the peer field holds the reason code, not a player's number. The other tests
    // here read refusals the same way.
    EXPECT_EQ(refused->peer, relay::kBadToken);
    EXPECT_TRUE(stranger->closed());

    auto one = connectRelay();
    one->join(found.first["accessToken"]);
    ASSERT_TRUE(one->waitFor(relay::kJoined));
    // The token is genuine but its seat is taken, so this second connection must get the same
    // refusal as an invented token.
    auto copy = connectRelay();
    copy->join(found.first["accessToken"]);
    auto reused = copy->waitFor(relay::kError);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->peer, relay::kBadToken);
    // The seat holder is unaffected and the other player still gets in.
    auto two = connectRelay();
    two->join(found.second["accessToken"]);
    EXPECT_TRUE(one->waitFor(relay::kReady));
}

TEST_F(RelayTest, LeftPlayerCannotRejoinWithTheSameToken) {
    auto found = match();
    auto [one, two] = seat(found);
    one.reset();
    // Waits until the relay has handled the disconnect. Without this the refusal below might only
    // mean that the seat was still held, which is the case the previous test covers.
    ASSERT_TRUE(two->waitFor(relay::kPeerDisconnected));
    auto again = connectRelay();
    again->join(found.first["accessToken"]);
    auto refused = again->waitFor(relay::kError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->peer, relay::kBadToken);
}

TEST_F(RelayTest, BadFramesGetAnErrorAndNothingElseBreaks) {
    auto [one, two] = seat(match());
    std::vector<std::vector<uint8_t>> bad = {
        {},                                         // empty
        {0x7f},                                     // unknown type
        {relay::kSend, 2, 0, 0},                    // short
        {relay::kSend, 2, 0, 0, 0, 0, 1, 2, 9},     // record does not decode
        {relay::kSend, 2, 0, 0, 0, 0, 1, 7, 0},     // unknown target peer
        {relay::kSend, 2, 0, 0, 0, 0, 5, 1, 2, 0},  // too many targets
    };
    for (const auto& frame : bad) {
        // The frames go out one at a time on the same joined connection, and an error must come
        // back before the next is sent. A relay that closed the connection on a bad frame would
        // fail at the following one.
        one->sendRaw(frame);
        auto e = one->waitFor(relay::kError);
        ASSERT_TRUE(e) << "frame of " << frame.size() << " bytes";
        EXPECT_EQ(e->peer, relay::kBadFrame);
    }
    RelayRecord ok;
    ok.setString(1, "ready");
    one->send(4, ok, {2});
    auto got = two->waitFor(relay::kPacket);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->opCode, 4);
    EXPECT_EQ(got->record.getString(1), "ready");
}

TEST_F(RelayTest, SendingBeforeJoiningClosesTheConnection) {
    auto c = connectRelay();
    // The connection is open but has sent no token, so it has no peer number to stamp on the
    // message. The relay must answer kNotJoined and hang up.
    c->send(2, laneState("Alive"), {1});
    auto e = c->waitFor(relay::kError);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->peer, relay::kNotJoined);
    EXPECT_TRUE(c->closed());
}

TEST_F(RelayTest, LeaveMatchRevokesTheToken) {
    auto found = match();
    std::string matchId = found.first["matchId"];
    Json left = bob->event("leaveMatch", Json{{"playerid", bob.id}, {"matchid", matchId}});
    ASSERT_FALSE(left.contains("error")) << left.dump();
    // Al is in the match too, but the playerid he sends is Bob's. A player may only take himself
    // out, so the request is refused.
    EXPECT_EQ(al->event("leaveMatch",
                        Json{{"playerid", bob.id}, {"matchid", matchId}})["error"]["playerid"],
              "NOT_YOU");
    // Gives the revocation a moment to reach the relay. A join sent straight away might still find
    // the token valid.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto c = connectRelay();
    c->join(found.first["accessToken"]);
    auto e = c->waitFor(relay::kError);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->peer, relay::kBadToken);
}

class RelayRateTest : public RelayTest {
protected:
    // Sets a limit well under the 30 messages the test sends, so that part of the flood has to be
    // dropped.
    void configure(server::ServerConfig& c) override {
        c.relayRate = 10;
        c.relayBurst = 10;
    }
};

TEST_F(RelayRateTest, FloodIsCutAtTheBurst) {
    auto [one, two] = seat(match());
    for (int i = 0; i < 30; ++i)
        one->send(2, laneState("Alive"), {2});
    int delivered = 0;
    // Counts until 300 ms pass without a packet, which is taken as the end of the flood.
    while (two->waitFor(relay::kPacket, std::chrono::milliseconds(300)))
        ++delivered;
    // The burst of 10 must get through whole. The upper bound is loose on purpose: the allowance
    // may refill a little while the loop is sending, so the exact count depends on timing, but
    // some of the 30 must be lost.
    EXPECT_GE(delivered, 10);
    EXPECT_LT(delivered, 30);
}

}  // namespace
}  // namespace kw::test

namespace kw::test {
namespace {

class RelayJoinTimeoutTest : public RelayTest {
protected:
    void configure(server::ServerConfig& c) override { c.relayJoinTimeoutSeconds = 1; }
};

TEST_F(RelayJoinTimeoutTest, MatchNobodyFilledIsDropped) {
    // Two tokens are issued but only the first is used at once, so the match stays half filled
    // until its time runs out.
    auto found = match();
    auto one = connectRelay();
    one->join(found.first["accessToken"]);
    ASSERT_TRUE(one->waitFor(relay::kJoined));
    // Moves only the fixture's clock, 2 s against a limit of 1 s. The sweep keeps real time, so
    // the 2500 ms wait below leaves room for two of them.
    advance(std::chrono::seconds(2));
    // The relay sweeps once a second of real time.
    auto expired = one->waitFor(relay::kError, std::chrono::milliseconds(2500));
    ASSERT_TRUE(expired);
    // The waiting player's token was accepted earlier, yet it is reported as bad once the match is
    // gone. The second token, never used, must die with it as well.
    EXPECT_EQ(expired->peer, relay::kBadToken);
    EXPECT_TRUE(one->closed());
    auto late = connectRelay();
    late->join(found.second["accessToken"]);
    auto refused = late->waitFor(relay::kError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->peer, relay::kBadToken);
}

}  // namespace
}  // namespace kw::test
