// Connections and sessions: every connection of a player is tracked, connections that never log
// in or join are closed, an address holds only so many, and password hashing stays fair.
#include "server/relay/relay_protocol.h"
#include "server_fixture.h"

namespace kw::test {
namespace {

// The server notices a close on its own loop, a moment after the client goes.
void letTheServerSeeTheClose() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

class SeveralConnectionsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        bob = player("Bob");
        al = player("Al");
        makeFriends(bob, al);
        token = login(*bob.client, "Bob", "secret")["authToken"];
    }
    std::unique_ptr<JsonClient> resumeBob() {
        auto c = connect();
        Json resumed = c->call("resume", Json{{"authToken", token}});
        EXPECT_FALSE(resumed.contains("error")) << resumed.dump();
        return c;
    }
    bool bobOnline() {
        al->event("onlineStatus", Json{{"friend", bob.id}});
        return al->lastText().find("true") != std::string::npos;
    }
    Json challengeBob() {
        return al->call("createChallenge", Json{{"challengeShortCode", "friendChallenge"},
                                                {"usersToChallenge", {bob.id}},
                                                {"message", "1"}});
    }
    Player bob;
    Player al;
    std::string token;
};

TEST_F(SeveralConnectionsTest, TheOlderConnectionKeepsHearingAfterTheNewerOneCloses) {
    auto newer = resumeBob();
    newer.reset();
    letTheServerSeeTheClose();

    EXPECT_TRUE(bobOnline()) << "Bob is still logged in on his first connection";
    std::string id = challengeBob()["challengeInstanceId"];
    auto issued = bob->waitPush("challengeIssued");
    ASSERT_TRUE(issued) << "the invitation reaches the connection that is left";
    EXPECT_EQ((*issued)["challengeId"], id);

    ASSERT_FALSE(bob->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}})
                     .contains("error"));
    ASSERT_FALSE(al->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}})
                     .contains("error"));
    EXPECT_TRUE(al->waitPush("matchFound"));
    EXPECT_TRUE(bob->waitPush("matchFound")) << "the connection that searched hears of its match";

    bob.client.reset();
    letTheServerSeeTheClose();
    EXPECT_FALSE(bobOnline()) << "offline once no connection is left";
}

TEST_F(SeveralConnectionsTest, InvitationsGoToEveryConnectionAndAMatchOnlyToTheOneThatSearched) {
    auto newer = resumeBob();
    challengeBob();
    EXPECT_TRUE(bob->waitPush("challengeIssued"));
    EXPECT_TRUE(newer->waitPush("challengeIssued"));

    newer->call("matchmaking", Json{{"matchShortCode", "hardmatch"}, {"skill", 2}});
    al->call("matchmaking", Json{{"matchShortCode", "hardmatch"}, {"skill", 2}});
    EXPECT_TRUE(newer->waitPush("matchFound"));
    // A pairing pushed to the older connection would arrive before this answer.
    ASSERT_FALSE(bob->call("accountDetails", Json::object()).contains("error"));
    EXPECT_FALSE(bob->waitPush("matchFound", std::chrono::milliseconds(0)));
}

TEST_F(SeveralConnectionsTest, ClosingAnotherConnectionLeavesTheSearchOfThisOne) {
    auto newer = resumeBob();
    bob->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}});
    newer.reset();
    letTheServerSeeTheClose();
    al->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}});
    EXPECT_TRUE(bob->waitPush("matchFound"));
}

class IdleConnectionTest : public ServerTest {
protected:
    void configure(server::ServerConfig& c) override {
        c.unauthenticatedTimeoutSeconds = 0.3;
        c.unjoinedRelayTimeoutSeconds = 0.3;
    }
};

TEST_F(IdleConnectionTest, ARequestConnectionThatNeverLogsInIsClosed) {
    Player bob = player("Bob");
    auto idle = connect();
    // Answered while it waits: the time-out is for getting in, not for asking.
    EXPECT_EQ(idle->call("accountDetails", Json::object())["error"]["authentication"],
              "NOTAUTHORIZED");
    EXPECT_TRUE(idle->closed());
    EXPECT_FALSE(bob->call("accountDetails", Json::object()).contains("error"))
        << "a logged-in connection stays open past the time-out";
}

TEST_F(IdleConnectionTest, LoggingOutStartsTheClockAgain) {
    Player bob = player("Bob");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_FALSE(bob->call("logout", Json::object()).contains("error"));
    EXPECT_TRUE(bob->closed());
}

TEST_F(IdleConnectionTest, ARelayConnectionThatNeverJoinsIsClosed) {
    auto idle = connectRelay();
    auto refused = idle->waitFor(relay::kError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->peer, relay::kNotJoined);
    EXPECT_TRUE(idle->closed());

    // A joined player is not cut off by it.
    Player bob = player("Bob");
    Player al = player("Al");
    bob->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}});
    al->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}});
    auto found = bob->waitPush("matchFound");
    ASSERT_TRUE(found);
    auto seated = connectRelay();
    seated->join((*found)["accessToken"]);
    ASSERT_TRUE(seated->waitFor(relay::kJoined));
    EXPECT_FALSE(seated->next(std::chrono::milliseconds(600)));
    EXPECT_FALSE(seated->closed());
}

class AddressCapTest : public ServerTest {
protected:
    void configure(server::ServerConfig& c) override { c.maxConnectionsPerAddress = 3; }

    // Connecting is refused while the address is at its cap; a connection that was let in
    // answers or, on the relay, takes a frame.
    template <typename Connect>
    void capped(Connect open) {
        std::vector<decltype(open())> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(open());
        EXPECT_ANY_THROW(open());
        held.pop_back();
        // The slot frees once the server has seen the close.
        bool reopened = false;
        for (int attempt = 0; attempt < 50 && !reopened; ++attempt) {
            try {
                held.push_back(open());
                reopened = true;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        EXPECT_TRUE(reopened);
    }
};

TEST_F(AddressCapTest, OneAddressHoldsOnlySoManyConnectionsOnEachPort) {
    capped([&] {
        auto c = connect();
        if (c->call("event", Json{{"eventKey", "checkVersion"}})["error"]["authentication"] !=
            "NOTAUTHORIZED") {
            throw std::runtime_error("not served");
        }
        return c;
    });
    capped([&] {
        auto c = connectRelay();
        c->sendRaw({0x7f});
        if (!c->waitFor(relay::kError))
            throw std::runtime_error("not served");
        return c;
    });
}

class HashStormTest : public ServerTest {
protected:
    void configure(server::ServerConfig& c) override {
        c.hashThreads = 1;
        c.hashCost = {};  // the production cost: the storm must outlast its own sending
        c.hashQueueLimit = 4;
        c.hashJobsPerConnection = 2;
    }
};

TEST_F(HashStormTest, AStormIsToldItIsBusyAndAnHonestLoginStillGetsIn) {
    Player bob = player("Bob");
    std::vector<std::unique_ptr<JsonClient>> storm;
    for (int c = 0; c < 4; ++c)
        storm.push_back(connect());
    constexpr int kPerConnection = 25;
    // Each connection's storm goes in one write: sent one by one, a client descheduled between
    // its sends would let the hashes finish and be told "busy" less often.
    std::vector<std::string> requests;
    for (int i = 0; i < kPerConnection; ++i) {
        const Json request{{"request", "authenticate"},
                           {"requestId", i},
                           {"userName", "nobody" + std::to_string(i)},
                           {"password", "guess"}};
        requests.push_back(request.dump());
    }
    for (auto& c : storm)
        c->sendTogether(requests);
    auto honest = connect();
    Json in = login(*honest, "Bob", "secret");
    EXPECT_FALSE(in.contains("error")) << in.dump();

    int busy = 0;
    int hashed = 0;
    for (auto& c : storm) {
        for (int i = 0; i < kPerConnection; ++i) {
            auto answer = c->next(std::chrono::seconds(5));
            ASSERT_TRUE(answer);
            if ((*answer)["error"].value("server", "") == "BUSY")
                ++busy;
            else if ((*answer)["error"].value("DETAILS", "") == "UNRECOGNISED")
                ++hashed;
        }
    }
    EXPECT_EQ(busy + hashed, 4 * kPerConnection);
    // Each connection has at most two hashes waiting or running at a time, so most of what
    // it sends at once is turned away straight off.
    EXPECT_GE(busy, 4 * kPerConnection / 2);
}

}  // namespace
}  // namespace kw::test
