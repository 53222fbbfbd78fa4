// The back-end client's own rules over a scripted socket: answers found by their request id,
// requests that cannot go out or lose their connection answered with errors in poll(), and a
// session resumed on the next connection.
#include <gtest/gtest.h>

#include <optional>

#include "platform/backend/backend_connection.h"
#include "platform/backend/backend_wire.h"
#include "scripted_socket.h"

namespace kw::test {
namespace {

using wire::Json;

// The test plays the server. It holds the same script as the client's socket, reads what was sent
// from it, and feeds it openings, messages and losses, so no network or waiting is involved.
class BackendConnectionTest : public ::testing::Test {
protected:
    BackendConnectionTest()
        : script(std::make_shared<ScriptedSocket::Script>()),
          client("example.org", 7350, std::make_unique<ScriptedSocket>(script)) {
        client.start();
    }
    void connect() {
        // Opening the socket only queues the event; the client takes notice in poll.
        script->opened();
        client.poll();
    }
    Json sent(std::size_t i) const { return Json::parse(script->sent.at(i)); }
    // The server's answer to the i-th request sent.
    void answer(std::size_t i, Json body) {
        // Copies the id of the request being answered, because the client matches answers by id
        // alone.
        body["requestId"] = sent(i)["requestId"];
        script->message(body.dump());
    }
    // Logs in as "Bob" with the session token "tok".
    void logIn() {
        client.authenticate("Bob", "pw", nullptr);
        // The request just made is the last one sent, so this works however many went out before.
        answer(script->sent.size() - 1,
               Json{{"answer", "authenticate"}, {"displayName", "Bob"}, {"authToken", "tok"}});
        client.poll();
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its
        // next line.
        ASSERT_TRUE(client.authenticated());
    }

    // Must stay declared before the client, whose initialiser uses it: members are initialised in
    // declaration order.
    std::shared_ptr<ScriptedSocket::Script> script;
    BackendConnection client;
};

TEST_F(BackendConnectionTest, AnswersFindTheirRequestByIdWhateverTheOrderAndOnlyOnce) {
    // The constructor already started the client, so the socket was asked to open once before the
    // test body began.
    EXPECT_EQ(script->opens, 1);
    EXPECT_EQ(script->host, "example.org");
    EXPECT_EQ(script->port, 7350);
    connect();
    EXPECT_TRUE(client.available());
    std::vector<std::string> order;
    std::optional<AccountDetailsResponse> details;
    client.accountDetails([&](const AccountDetailsResponse& a) {
        order.push_back("details");
        details = a;
    });
    client.logEvent("checkVersion", {{"versionId", int64_t{7}}},
                    [&](const BackendResponse&) { order.push_back("event"); });
    ASSERT_EQ(script->sent.size(), 2u);
    EXPECT_EQ(sent(0)["request"], "accountDetails");
    EXPECT_EQ(sent(1)["request"], "event");
    EXPECT_NE(sent(0)["requestId"], sent(1)["requestId"]);

    // What is not an answer to a waiting request is passed over.
    script->message("not json");
    script->message("[1, 2]");
    script->message(R"({"requestId": "1"})");
    script->message(R"({"requestId": 999, "answer": "event"})");
    // The second request is answered first, so the expected order is "event", then "details". A
    // client that matched answers by arrival would mix them up.
    answer(1, Json{{"answer", "event"}});
    answer(0, Json{{"answer", "accountDetails"}, {"userId", "u1"}});
    // A repeated answer finds its request already settled, so the user id stays "u1".
    answer(0, Json{{"answer", "accountDetails"}, {"userId", "again"}});
    client.poll();
    EXPECT_EQ(order, (std::vector<std::string>{"event", "details"}));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->userId, "u1");
}

TEST_F(BackendConnectionTest, WithNoConnectionUpARequestIsAnsweredUnavailableInTheNextPoll) {
    std::optional<BackendResponse> before, after;
    // The client has been started but its socket has not opened yet; the second request below
    // covers the other case, a connection that was up and ended.
    client.logEvent("checkVersion", {}, [&](const BackendResponse& r) { before = r; });
    EXPECT_FALSE(before);  // never from inside the call
    client.poll();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->errors.at("connection"), "UNAVAILABLE");

    connect();
    script->ended();
    client.poll();
    EXPECT_FALSE(client.available());
    client.logEvent("checkVersion", {}, [&](const BackendResponse& r) { after = r; });
    client.poll();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->errors.at("connection"), "UNAVAILABLE");
    // Neither request was kept back for later: the first was not sent when the connection came up
    // either.
    EXPECT_TRUE(script->sent.empty());
}

TEST_F(BackendConnectionTest, ALossFailsWhatWaitsAndTheNextConnectionResumesTheSession) {
    connect();
    logIn();
    EXPECT_EQ(client.sessionToken(), "tok");
    std::optional<AccountDetailsResponse> waiting;
    client.accountDetails([&](const AccountDetailsResponse& a) { waiting = a; });
    script->ended();
    client.poll();
    ASSERT_TRUE(waiting);
    // "LOST" is for a request that had gone out before the connection ended, while "UNAVAILABLE"
    // above is for one that could not be sent at all.
    EXPECT_EQ(waiting->errors.at("connection"), "LOST");
    EXPECT_FALSE(client.authenticated());
    EXPECT_FALSE(client.available());

    // An answer to the lost connection's request that comes late finds nothing waiting.
    const std::size_t before = script->sent.size();
    answer(before - 1, Json{{"answer", "accountDetails"}});
    connect();
    ASSERT_EQ(script->sent.size(), before + 1);
    EXPECT_EQ(sent(before), (Json{{"request", "resume"},
                                  {"authToken", "tok"},
                                  {"requestId", sent(before)["requestId"]}}));
    EXPECT_FALSE(client.authenticated());  // until the server takes the token
    answer(before, Json{{"answer", "resume"}});
    client.poll();
    EXPECT_TRUE(client.authenticated());
}

// How the session stands after the next connection, by what happened before it.
struct ResumeCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool logOutFirst;
    // Read only when a resume is expected, since otherwise there is nothing to answer.
    bool refused;
    bool resumeSent;
    bool authenticated;
};

class ResumeTest : public BackendConnectionTest,
                   public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeTest, SessionAfterReconnecting) {
    const ResumeCase& c = GetParam();
    connect();
    logIn();
    if (c.logOutFirst) {
        client.logOut();
        EXPECT_EQ(sent(script->sent.size() - 1)["request"], "logout");
        // The token is dropped at once, without waiting for the server, which leaves nothing to
        // resume with later.
        EXPECT_EQ(client.sessionToken(), "");
    }
    // No poll follows here, so the loss and the new opening are both handled in the single poll
    // inside connect().
    script->ended();
    const std::size_t before = script->sent.size();
    connect();
    EXPECT_EQ(script->sent.size(), before + (c.resumeSent ? 1 : 0));
    if (c.resumeSent) {
        // A refusal must leave the client logged out even though the connection is up.
        answer(before, c.refused ? Json{{"answer", "error"}, {"error", {{"authToken", "INVALID"}}}}
                                 : Json{{"answer", "resume"}});
    }
    client.poll();
    EXPECT_EQ(client.authenticated(), c.authenticated);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeTest,
                         ::testing::Values(ResumeCase{"taken", false, false, true, true},
                                           ResumeCase{"refused", false, true, true, false},
                                           ResumeCase{"afterLogOut", true, false, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BackendConnectionTest, PushedMessagesReachTheirHandlersInPoll) {
    connect();
    std::vector<std::string> seen;
    client.onChallengeIssued(
        [&](const ChallengeIssuedMessage& m) { seen.push_back(m.challengerName); });
    client.onMatchNotFound(
        [&](const MatchNotFoundMessage& m) { seen.push_back(m.matchShortCode); });
    script->message(R"({"push":"challengeIssued","challengeId":"c","challengerName":"Bob"})");
    script->message(R"({"push":"matchNotFound","matchShortCode":"normalmatch"})");
    // A push of an unknown kind is passed over without disturbing those before it.
    script->message(R"({"push":"somethingNew"})");
    // Like answers, pushes wait in the queue and reach no handler before poll.
    EXPECT_TRUE(seen.empty());
    client.poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"Bob", "normalmatch"}));
}

}  // namespace
}  // namespace kw::test
