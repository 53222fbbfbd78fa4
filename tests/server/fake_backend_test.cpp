// The fakes that game tests use in place of the network: same records, same poll() rule.
#include <gtest/gtest.h>

#include "platform/backend/fake_backend.h"
#include "platform/backend/fake_relay_session.h"

namespace kw {
namespace {

// Covers failed logins, the lock after the set number of failures, and the way back through
// unlock(). Callbacks are queued by authenticate() and run by poll(), in the order of the calls.
TEST(FakeBackend, LoginModelAndLockOut) {
    FakeBackend b;
    b.setLockoutAttempts(2);
    b.addAccount("Bob", "pw");
    std::vector<std::string> details;
    // Reduces each answer to one string, the DETAILS reason or the display name, so that a whole
    // run of logins can be compared as one list.
    auto note = [&](const AuthenticationResponse& a) {
        details.push_back(a.hasErrors() ? a.errors.at("DETAILS") : a.displayName);
    };
    // With a limit of 2, the first and third calls are Bob's two failures and both still answer
    // UNRECOGNISED. The fourth has the right password and gets LOCKED. The unknown name gets the
    // same answer as a wrong password and does not use up one of Bob's attempts, or the third call
    // would already be locked. Names match regardless of case: "bob" reaches the account "Bob".
    b.authenticate("bob", "no", note);
    b.authenticate("ghost", "pw", note);
    b.authenticate("bob", "no", note);
    b.authenticate("bob", "pw", note);
    EXPECT_TRUE(details.empty());  // nothing before poll()
    b.poll();
    EXPECT_EQ(details,
              (std::vector<std::string>{"UNRECOGNISED", "UNRECOGNISED", "UNRECOGNISED", "LOCKED"}));
    EXPECT_FALSE(b.authenticated());
    b.unlock("Bob");
    b.authenticate("Bob", "pw", note);
    b.poll();
    EXPECT_EQ(details.back(), "Bob");
    EXPECT_TRUE(b.authenticated());
}

TEST(FakeBackend, DiamondsAndTeams) {
    FakeBackend b;
    // addAccount() gives access to the stored account, so the balance can be set directly. 999 is
    // one diamond short of the price of the good bought below.
    b.addAccount("Bob", "pw").diamonds = 999;
    b.authenticate("Bob", "pw", nullptr);
    std::vector<std::string> results;
    // Keeps only the first error reason, which is enough because each refusal expected here has
    // one.
    auto note = [&](const BackendResponse& r) {
        results.push_back(r.hasErrors() ? r.errors.begin()->second : "ok");
    };
    // The balance runs 999, refused; plus 1 makes 1000; the purchase leaves 0. The last purchase
    // answers ALREADY_OWNED although nothing is left to pay with, so ownership is checked before
    // funds.
    b.buyVirtualGood("orc", 1, "diamonds", note);
    b.logEvent("diamondHandler", {{"amount", int64_t{1}}}, note);
    b.buyVirtualGood("orc", 1, "diamonds", note);
    b.buyVirtualGood("orc", 1, "diamonds", note);
    b.poll();
    EXPECT_EQ(results,
              (std::vector<std::string>{"INSUFFICIENT_FUNDS", "ok", "ok", "ALREADY_OWNED"}));
    // Stays empty until poll() runs the callback, so d may be read only after that.
    std::optional<AccountDetailsResponse> d;
    b.accountDetails([&](const AccountDetailsResponse& a) { d = a; });
    b.poll();
    EXPECT_EQ(d->currencies.at("diamonds"), 0);
    EXPECT_EQ(d->virtualGoods.at("orc"), 1);
    // A good that is not owned is listed with 0 and not left out; at() would throw on a missing
    // key.
    EXPECT_EQ(d->virtualGoods.at("nature"), 0);
}

TEST(FakeBackend, ScriptedAnswersLogAndUnavailability) {
    FakeBackend b;
    b.addAccount("Bob", "pw");
    b.authenticate("Bob", "pw", nullptr);
    // Sets the answer for the next findPlayers request only; the second one below gets the
    // ordinary answer.
    b.answerNext("findPlayers", R"({"error":{"userName":"NOT_FOUND"}})");
    std::vector<BackendResponse> answers;
    auto keep = [&](const BackendResponse& r) { answers.push_back(r); };
    b.logEvent("findPlayers", {{"userName", "al"}}, keep);
    b.logEvent("findPlayers", {{"userName", "al"}}, keep);
    b.setMinimumVersion(104002);
    b.logEvent("checkVersion", {{"versionId", int64_t{104001}}}, keep);
    // Switched off after three requests but before poll(). Those three keep their normal answers,
    // so the outcome is settled when a request is made, not when it is delivered. The fourth asks
    // with an allowed version, so its error can come only from the outage.
    b.setAvailable(false);
    b.logEvent("checkVersion", {{"versionId", int64_t{104002}}}, keep);
    b.poll();
    // Asserted rather than expected, because the lines below index into the vector.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].errors.at("userName"), "NOT_FOUND");
    EXPECT_FALSE(answers[1].hasErrors());  // the script is used once
    EXPECT_EQ(answers[2].jsonText.find("true"), std::string::npos);
    EXPECT_EQ(answers[3].errors.at("connection"), "UNAVAILABLE");
    // Scripted answers do not bypass the log: both findPlayers requests are in it, with their
    // attributes as JSON text.
    auto finds = b.sent("findPlayers");
    ASSERT_EQ(finds.size(), 2u);
    EXPECT_NE(finds[0].jsonText.find(R"("userName":"al")"), std::string::npos);
}

TEST(FakeBackend, FriendshipsListAndEndOnBothSides) {
    FakeBackend b;
    const std::string bea = b.addAccount("Bea", "pw").userId;
    const std::string cy = b.addAccount("Cy", "pw").userId;
    b.addAccount("Bob", "pw");
    // Either name may be written in any case; the lists below still show the display names as they
    // were registered.
    b.befriend("bob", "Bea");
    b.befriend("Bob", "cy");
    std::vector<BackendResponse> answers;
    auto keep = [&](const BackendResponse& r) { answers.push_back(r); };

    b.authenticate("Bob", "pw", nullptr);
    b.logEvent("getPlayerFriends", {{"group", std::string("all")}}, keep);
    // The first removal succeeds. The repeat and the unknown id both answer NOT_FRIEND, so
    // removing is not silently repeatable. With a list request before and after, that makes five
    // answers.
    b.removeFriend(bea, keep);
    b.removeFriend(bea, keep);
    b.removeFriend("fake-user-99", keep);
    b.logEvent("getPlayerFriends", {{"group", std::string("all")}}, keep);
    b.poll();
    ASSERT_EQ(answers.size(), 5u);
    // The text is compared whole, so the order of the friends and the absence of further fields
    // are part of what is checked.
    EXPECT_EQ(answers[0].scriptDataText, R"({"friendsList":{")" + bea +
                                             R"(":{"displayName":"Bea"},")" + cy +
                                             R"(":{"displayName":"Cy"}}})");
    EXPECT_FALSE(answers[1].hasErrors()) << answers[1].jsonText;
    EXPECT_EQ(answers[2].errors.at("player_id"), "NOT_FRIEND");
    EXPECT_EQ(answers[3].errors.at("player_id"), "NOT_FRIEND");
    EXPECT_EQ(answers[4].scriptDataText,
              R"({"friendsList":{")" + cy + R"(":{"displayName":"Cy"}}})");
    // The request names the friend only; the remover is the signed-in account.
    EXPECT_EQ(b.sent("removeFriend")[0].jsonText.find("Bob"), std::string::npos);
    EXPECT_NE(b.sent("removeFriend")[0].jsonText.find(bea), std::string::npos);

    // Bea's side lost the link too.
    answers.clear();
    // Accounts and friendships outlive the session, so the same backend can be asked again as Bea.
    b.logOut();
    b.authenticate("Bea", "pw", nullptr);
    b.logEvent("getPlayerFriends", {{"group", std::string("all")}}, keep);
    b.poll();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].scriptDataText, R"({"friendsList":{}})");
}

TEST(FakeBackend, PushesGoToHandlersAtPoll) {
    FakeBackend b;
    std::vector<std::string> seen;
    // Two handlers for one kind of message: both get it, in the order they were registered. Only
    // the first id is kept, because only that handler is removed later.
    auto id = b.onMatchFound([&](const MatchFoundMessage& m) { seen.push_back("a" + m.matchId); });
    b.onMatchFound([&](const MatchFoundMessage& m) { seen.push_back("b" + m.matchId); });
    b.onChallengeIssued([&](const ChallengeIssuedMessage& m) { seen.push_back(m.challengerName); });
    MatchFoundMessage m;
    m.matchId = "1";
    b.push(m);
    b.push(ChallengeIssuedMessage{"c", "id", "Bob", "1.2", ""});
    EXPECT_TRUE(seen.empty());
    b.poll();
    // Removes the "a" handler alone, so the second match is seen just as "b2".
    b.removeHandler(id);
    m.matchId = "2";
    b.push(m);
    b.poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "Bob", "b2"}));
}

TEST(FakeRelaySession, RecordsSendsAndDeliversInjectedEvents) {
    FakeRelaySession s;
    std::vector<std::string> events;
    // The callbacks are given in the order player connected, player disconnected, ready, packet.
    // They hold events by reference, so it is declared before they are set.
    s.configure({"h", 1, "t"},
                {[&](int p) { events.push_back("on" + std::to_string(p)); },
                 [&](int p) { events.push_back("off" + std::to_string(p)); },
                 [&](bool r) { events.push_back(r ? "ready" : "lost"); },
                 [&](const RelayPacket& p) { events.push_back("op" + std::to_string(p.opCode)); }});
    s.connect();
    EXPECT_TRUE(s.connected());
    // Sending only records the packet with its targets; it is not echoed to the callbacks, as the
    // event list at the end shows.
    s.send(4, DeliveryIntent::Reliable, RelayRecord().setString(1, "ready"), {2});
    ASSERT_EQ(s.sent().size(), 1u);
    EXPECT_EQ(s.sent()[0].targets, std::vector<int>{2});
    // Injected events wait for poll() and then arrive in the order of injection, across the
    // different callbacks.
    s.injectPlayerConnected(2);
    s.injectReady(true);
    s.injectPacket({2, 2, RelayRecord()});
    s.injectPlayerDisconnected(2);
    EXPECT_TRUE(events.empty());
    s.poll();
    EXPECT_EQ(events, (std::vector<std::string>{"on2", "ready", "op2", "off2"}));
}

}  // namespace
}  // namespace kw
