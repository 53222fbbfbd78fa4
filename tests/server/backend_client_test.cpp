// The game's back-end client and relay session against a real server on loopback.
#include <thread>

#include "platform/backend/backend_connection.h"
#include "platform/backend/ws_relay_session.h"
#include "server_fixture.h"

namespace kw::test {
namespace {

// Calls poll, checks, then sleeps a millisecond, until done() holds or the time is up; false means
// it timed out. Polling comes before the check, so an answer already waiting is seen in the first
// round. Callbacks run inside poll on the test's thread, which is why done() may read plain local
// variables without a lock.
template <typename Poll, typename Pred>
bool pollUntil(Poll&& poll, Pred&& done, std::chrono::milliseconds timeout = 3s) {
    // Measured on the steady clock in real time, so neither a change of the system time nor the
    // server clock that tests advance can stretch or cut the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        poll();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Each client is a separate connection with its own queue. Polling one does not deliver another's
// messages, so a test with two players has to poll both whenever it waits for both.
class BackendClientTest : public ServerTest {
protected:
    std::unique_ptr<BackendConnection> client() {
        auto c = std::make_unique<BackendConnection>("127.0.0.1", server_->port());
        c->start();
        // An EXPECT is used because ASSERT macros need a function returning void. A client that
        // failed to connect is therefore still returned, with the failure recorded.
        EXPECT_TRUE(pollUntil([&] { c->poll(); }, [&] { return c->available(); }));
        return c;
    }
    // Sends one request through `issue` and polls until its answer has arrived.
    template <typename T, typename Issue>
    T ask(BackendConnection& c, Issue issue) {
        // Being optional, it tells "no answer yet" from an answer with empty fields. After a
        // timeout the failure is recorded and the caller gets a default T.
        std::optional<T> answer;
        issue([&](const T& a) { answer = a; });
        EXPECT_TRUE(pollUntil([&] { c.poll(); }, [&] { return answer.has_value(); }));
        return answer.value_or(T{});
    }
    // Registers and then authenticates with the same name, which also serves as display name. The
    // registration's answer is not looked at; the returned authentication shows whether the player
    // got in.
    AuthenticationResponse signIn(BackendConnection& c, const std::string& name) {
        ask<RegistrationResponse>(c, [&](auto cb) { c.registerAccount(name, "pw", name, cb); });
        return ask<AuthenticationResponse>(c, [&](auto cb) { c.authenticate(name, "pw", cb); });
    }
};

TEST_F(BackendClientTest, AnswersArriveOnlyInPollOnTheCallingThread) {
    auto c = client();
    bool answered = false;
    std::thread::id where;
    c->authenticate("nobody", "pw", [&](const AuthenticationResponse& a) {
        answered = true;
        where = std::this_thread::get_id();
        EXPECT_EQ(a.errors.at("DETAILS"), "UNRECOGNISED");
    });
    // Gives the network thread time to receive the answer, so the check below tests that delivery
    // waits for poll and not merely that the server was slow.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(answered);  // the answer is waiting in the queue, not run by the network thread
    EXPECT_TRUE(pollUntil([&] { c->poll(); }, [&] { return answered; }));
    // A default-constructed id stands for no thread, so this holds only if the callback ran and
    // did so on the test's own thread.
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_FALSE(c->authenticated());
}

TEST_F(BackendClientTest, LoginFlowAndAccount) {
    auto c = client();
    auto reg =
        ask<RegistrationResponse>(*c, [&](auto cb) { c->registerAccount("Bob", "pw", "Bob", cb); });
    EXPECT_FALSE(reg.hasErrors()) << reg.jsonText;
    // The name is taken, so this fails. It also uses another password, and the login with "pw"
    // below shows that the refused attempt changed nothing.
    auto taken =
        ask<RegistrationResponse>(*c, [&](auto cb) { c->registerAccount("Bob", "x", "Bob", cb); });
    EXPECT_TRUE(taken.hasErrors());
    auto auth = ask<AuthenticationResponse>(*c, [&](auto cb) { c->authenticate("Bob", "pw", cb); });
    ASSERT_FALSE(auth.hasErrors()) << auth.jsonText;
    EXPECT_EQ(auth.displayName, "Bob");
    EXPECT_EQ(auth.userId, reg.userId);
    EXPECT_TRUE(c->authenticated());
    EXPECT_EQ(c->sessionToken(), auth.authToken);

    auto version = ask<BackendResponse>(*c, [&](auto cb) {
        c->logEvent("checkVersion", {{"versionId", int64_t{104002}}}, cb);
    });
    EXPECT_NE(version.jsonText.find("true"), std::string::npos);
    // Compares exact text, so key order and spacing of the script data matter here, not just its
    // meaning.
    EXPECT_EQ(version.scriptDataText, R"({"allowed":true})");

    // A new account starts with no diamonds and no orcs, which is why the purchase below must be
    // refused for lack of funds.
    auto details = ask<AccountDetailsResponse>(*c, [&](auto cb) { c->accountDetails(cb); });
    EXPECT_EQ(details.currencies.at("diamonds"), 0);
    EXPECT_EQ(details.virtualGoods.at("orc"), 0);
    auto buy =
        ask<BackendResponse>(*c, [&](auto cb) { c->buyVirtualGood("orc", 1, "diamonds", cb); });
    EXPECT_EQ(buy.errors.at("currency"), "INSUFFICIENT_FUNDS");
    // The refusal is readable both as parsed entries and as raw error text, and the two have to
    // agree.
    EXPECT_NE(buy.errorsText.find("INSUFFICIENT_FUNDS"), std::string::npos);

    c->logOut();
    // Logging out takes effect on the client at once, with no poll in between.
    EXPECT_FALSE(c->authenticated());
    auto after = ask<AccountDetailsResponse>(*c, [&](auto cb) { c->accountDetails(cb); });
    // The connection itself stays up after a logout, so this error comes from the server and is
    // not a "connection" error.
    EXPECT_EQ(after.errors.at("authentication"), "NOTAUTHORIZED");
}

// A friendship takes two steps, a request from one side and an acceptance by the other, each
// naming the other player by user id. The list is keyed by that id and is compared as exact text.
TEST_F(BackendClientTest, FriendsScriptDataKeepsTheServerLayout) {
    auto bob = client();
    auto al = client();
    auto b = signIn(*bob, "Bob");
    auto a = signIn(*al, "Al");
    ask<BackendResponse>(*bob, [&](auto cb) {
        bob->logEvent("friendRequest", {{"player_id", a.userId}}, cb);
    });
    ask<BackendResponse>(*al, [&](auto cb) {
        al->logEvent("acceptFriendRequest", {{"player_id", b.userId}}, cb);
    });
    auto friends = ask<BackendResponse>(*bob, [&](auto cb) {
        bob->logEvent("getPlayerFriends", {{"group", "all"}}, cb);
    });
    EXPECT_EQ(friends.scriptDataText,
              R"({"friendsList":{")" + a.userId + R"(":{"displayName":"Al"}}})");

    // Either side may end it; the other's list is then the empty layout.
    auto removed = ask<BackendResponse>(*al, [&](auto cb) { al->removeFriend(b.userId, cb); });
    EXPECT_FALSE(removed.hasErrors()) << removed.jsonText;
    auto none = ask<BackendResponse>(*bob, [&](auto cb) {
        bob->logEvent("getPlayerFriends", {{"group", "all"}}, cb);
    });
    EXPECT_EQ(none.scriptDataText, R"({"friendsList":{}})");
    auto again = ask<BackendResponse>(*bob, [&](auto cb) { bob->removeFriend(a.userId, cb); });
    EXPECT_EQ(again.errors.at("player_id"), "NOT_FRIEND");
}

TEST_F(BackendClientTest, LeaderboardDataIsParsed) {
    auto c = client();
    signIn(*c, "Bob");
    // Moves the clock by the same 5000 seconds that the posted result claims as its time, without
    // really waiting.
    advance(std::chrono::seconds(5000));  // the match was played while logged in
    auto posted = ask<BackendResponse>(*c, [&](auto cb) {
        c->logEvent("SINGLE_NORMAL", {{"SINGLE_NORMAL", int64_t{12}}, {"time", 5000.0}}, cb);
    });
    ASSERT_FALSE(posted.hasErrors()) << posted.jsonText;
    auto data = ask<LeaderboardDataResponse>(
        *c, [&](auto cb) { c->leaderboardData("SINGLE_NORMAL", 10, cb); });
    // Has to be an ASSERT, since the lines below index the first entry.
    ASSERT_EQ(data.data.size(), 1u) << data.jsonText;
    EXPECT_EQ(data.data[0].rank, 1);
    EXPECT_EQ(data.data[0].userName, "Bob");
    EXPECT_EQ(data.data[0].values.at("SINGLE_NORMAL"), 12);
}

TEST_F(BackendClientTest, WithoutAServerEveryRequestFailsInPoll) {
    // Nothing is expected to listen on port 1, so the connection never comes up.
    BackendConnection c("127.0.0.1", 1);
    c.start();
    EXPECT_FALSE(c.available());
    bool failed = false;
    c.accountDetails(
        [&](const AccountDetailsResponse& a) { failed = a.errors.count("connection"); });
    EXPECT_TRUE(pollUntil([&] { c.poll(); }, [&] { return failed; }));
}

// Follows two players from the search through the relay: each receives its own match message,
// opens a session with the token from it, and then they exchange a packet and part.
TEST_F(BackendClientTest, MatchFoundThenARelayedMatch) {
    auto bob = client();
    auto al = client();
    signIn(*bob, "Bob");
    signIn(*al, "Al");
    std::optional<MatchFoundMessage> forBob, forAl;
    bob->onMatchFound([&](const MatchFoundMessage& m) { forBob = m; });
    // Registers a handler and removes it again before any search. If it still ran, it would fail
    // the test; the one registered next must be the only one called.
    auto removed = al->onMatchFound([&](const MatchFoundMessage&) { ADD_FAILURE() << "removed"; });
    al->removeHandler(removed);
    al->onMatchFound([&](const MatchFoundMessage& m) { forAl = m; });
    MatchmakingRequest normal{"normalmatch", 1, "", false};
    // Bob's search is in before Al's, so Bob waited first and is peer 1.
    ask<BackendResponse>(*bob, [&](auto cb) { bob->matchmaking(normal, cb); });
    // The answer to the request itself is not needed, because the match message reports the
    // result.
    al->matchmaking(normal, nullptr);
    ASSERT_TRUE(pollUntil(
        [&] {
            bob->poll();
            al->poll();
        },
        [&] { return forBob && forAl; }));
    ASSERT_EQ(forBob->participants.size(), 2u);
    EXPECT_EQ(forBob->participants[0].displayName, "Bob");
    // The participants are in peer order, so index 1 holds peer 2.
    EXPECT_EQ(forBob->participants[1].peerId, 2);
    EXPECT_EQ(forBob->port, server_->relayPort());

    struct Seen {
        bool ready = false;
        std::vector<int> connected, disconnected;
        std::vector<RelayPacket> packets;
    };
    // Declared before the sessions because their callbacks keep references to these records.
    // Locals are destroyed in reverse order, so the records outlive the sessions.
    Seen one, two;
    auto callbacks = [](Seen& s) {
        return RelayCallbacks{
            [&s](int p) { s.connected.push_back(p); }, [&s](int p) { s.disconnected.push_back(p); },
            [&s](bool r) { s.ready = r; }, [&s](const RelayPacket& p) { s.packets.push_back(p); }};
    };
    WsRelaySession s1, s2;
    // Both sides use the same relay, but each with its own access token, which is how the relay
    // can tell peer 1 from peer 2.
    s1.configure({forBob->host, forBob->port, forBob->accessToken}, callbacks(one));
    s2.configure({forAl->host, forAl->port, forAl->accessToken}, callbacks(two));
    s1.connect();
    s2.connect();
    auto pollBoth = [&] {
        s1.poll();
        s2.poll();
    };
    ASSERT_TRUE(pollUntil(pollBoth, [&] { return one.ready && two.ready; }));
    EXPECT_EQ(s1.peerId(), 1);
    EXPECT_EQ(s2.peerId(), 2);
    // Only the other peer is reported; a session is not told about its own arrival.
    EXPECT_EQ(one.connected, std::vector<int>{2});

    RelayRecord state;
    state.setString(1, "Human").setString(13, "Alive");
    // The first 2 is the op code and the last one the list of receiving peers. The packet arrives
    // with sender 1, which the caller never passes.
    s1.send(2, DeliveryIntent::Reliable, state, {2});
    ASSERT_TRUE(pollUntil(pollBoth, [&] { return !two.packets.empty(); }));
    EXPECT_EQ(two.packets[0].opCode, 2);
    EXPECT_EQ(two.packets[0].sender, 1);
    EXPECT_EQ(two.packets[0].data, state);

    // The departure shows on both sides: peer 1 is told that 2 has left, and the leaving session
    // reports through its own callback that it is no longer ready.
    s2.disconnect();
    ASSERT_TRUE(pollUntil(pollBoth, [&] { return !one.disconnected.empty(); }));
    EXPECT_EQ(one.disconnected, std::vector<int>{2});
    EXPECT_TRUE(pollUntil(pollBoth, [&] { return !two.ready; }));
}

TEST_F(BackendClientTest, ChallengeMessagesReachTheirHandlers) {
    auto bob = client();
    auto al = client();
    signIn(*bob, "Bob");
    auto a = signIn(*al, "Al");
    std::optional<ChallengeIssuedMessage> issued;
    std::optional<ChallengeStartedMessage> started;
    std::optional<MatchNotFoundMessage> notFound;
    al->onChallengeIssued([&](const ChallengeIssuedMessage& m) { issued = m; });
    bob->onChallengeStarted([&](const ChallengeStartedMessage& m) { started = m; });
    bob->onMatchNotFound([&](const MatchNotFoundMessage& m) { notFound = m; });
    ChallengeRequest request;
    request.usersToChallenge = {a.userId};
    request.message = "1.2";
    auto made = ask<ChallengeResponse>(*bob, [&](auto cb) { bob->createChallenge(request, cb); });
    // This id is what ties the answer to the later start message, which must carry the same one.
    ASSERT_FALSE(made.challengeInstanceId.empty()) << made.jsonText;
    ASSERT_TRUE(pollUntil([&] { al->poll(); }, [&] { return issued.has_value(); }));
    EXPECT_EQ(issued->challengerName, "Bob");
    EXPECT_EQ(issued->message, "1.2");
    // Only the accepting side acts here, yet the start message is awaited on Bob's connection, the
    // one that issued the challenge.
    al->acceptChallenge(issued->challengeId, nullptr);
    ASSERT_TRUE(pollUntil([&] { bob->poll(); }, [&] { return started.has_value(); }));
    EXPECT_EQ(started->challengeId, made.challengeInstanceId);
    // Nobody else is searching for this match, so the search has to end in a "not found" message
    // naming the same short code.
    bob->matchmaking({"impossiblematch", 3, "", false}, nullptr);
    ASSERT_TRUE(pollUntil([&] { bob->poll(); }, [&] { return notFound.has_value(); }));
    EXPECT_EQ(notFound->matchShortCode, "impossiblematch");
}

}  // namespace
}  // namespace kw::test

namespace kw::test {
namespace {

// Keeps its request port across restarts, so a client can find the server again.
class BackendReconnectTest : public BackendClientTest {
protected:
    void configure(server::ServerConfig& c) override {
        // Let the kernel pick a free port once, then ask for it explicitly every start.
        server::ServerConfig probe = c;
        probe.port = 0;
        auto clock = clock_;
        // The server runs only inside this function; its destructor ends it before the real one
        // starts on the same port. The clock is copied into a local because a lambda can't capture
        // a member by name.
        server::KingswardServer s(probe, [clock] { return clock->load(); });
        s.start();
        c.port = s.port();
    }
};

TEST_F(BackendReconnectTest, ComesBackAndResumesTheSession) {
    BackendConnection c("127.0.0.1", server_->port(),
                        BackendConnection::Options{std::chrono::milliseconds(100)});
    c.start();
    ASSERT_TRUE(pollUntil([&] { c.poll(); }, [&] { return c.available(); }));
    auto auth = signIn(c, "Bob");
    ASSERT_FALSE(auth.hasErrors());
    // A request made while the server is away still gets its answer (an error), never silence.
    std::optional<AccountDetailsResponse> inFlight;
    // The client has not polled since the restart, so it may not know yet that its connection is
    // gone when the next request is made.
    restartServer();
    c.accountDetails([&](const AccountDetailsResponse& a) { inFlight = a; });
    ASSERT_TRUE(pollUntil([&] { c.poll(); }, [&] { return inFlight.has_value(); }));
    // Waits for both conditions because they come one after the other: first the new connection,
    // then the server's acceptance of the session. No second login is made, and the same user id
    // below proves that the old session is back.
    ASSERT_TRUE(pollUntil([&] { c.poll(); }, [&] { return c.available() && c.authenticated(); }));
    auto details = ask<AccountDetailsResponse>(c, [&](auto cb) { c.accountDetails(cb); });
    EXPECT_FALSE(details.hasErrors()) << details.jsonText;
    EXPECT_EQ(details.userId, auth.userId);
}

}  // namespace
}  // namespace kw::test
