// Malformed requests get error answers, oversized frames close only their own connection, and a
// flooding client is slowed while everyone else is served.
#include "server_fixture.h"

namespace kw::test {
namespace {

using BadInputTest = ServerTest;

// One row of the table: the raw text to send, then the key expected inside the answer's "error"
// object and the value expected under it. The name only labels the case.
struct BadRequest {
    const char* name;
    std::string text;
    const char* field;
    const char* code;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name
// and not as a dump of the struct's bytes.
void PrintTo(const BadRequest& c, std::ostream* os) {
    *os << c.name;
}

class BadRequests : public ServerTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(BadRequests, AnswerWithAnErrorAndKeepServing) {
    Player p = player("Bob");
    p->sendRaw(GetParam().text);
    // The assertion on the next line must come before the dereference: without an answer there is
    // nothing to compare or dump.
    auto answer = p->next();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["error"][GetParam().field], GetParam().code) << answer->dump();
    // The same connection still works.
    EXPECT_FALSE(p->call("accountDetails", Json::object()).contains("error"));
}

// The lambda at the end turns each row's name into the test's suffix, so names must be unique and
// hold only characters GoogleTest accepts, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRequests,
    ::testing::Values(
        BadRequest{"notJson", "{nope", "request", "MALFORMED_JSON"},
        BadRequest{"notAnObject", "[1,2,3]", "request", "MALFORMED_JSON"},
        BadRequest{"emptyText", "", "request", "MALFORMED_JSON"},
        BadRequest{"noRequestName", R"({"requestId":1})", "request", "MISSING"},
        BadRequest{"requestNameNotString", R"({"request":7})", "request", "MISSING"},
        BadRequest{"unknownRequest", R"({"request":"teleport"})", "request", "UNKNOWN"},
        BadRequest{"wrongTypedField", R"({"request":"matchmaking","matchShortCode":3})",
                   "matchShortCode", "INVALID"},
        BadRequest{"eventKeyNotString", R"({"request":"event","eventKey":[]})", "eventKey",
                   "INVALID"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A string id comes back unchanged. An object as id is left out, yet the request is still
// answered.
TEST_F(BadInputTest, RequestIdIsEchoedWhenUsable) {
    auto c = connect();
    c->sendRaw(R"({"request":"teleport","requestId":"abc"})");
    EXPECT_EQ((*c->next())["requestId"], "abc");
    c->sendRaw(R"({"request":"teleport","requestId":{"x":1}})");
    EXPECT_FALSE(c->next()->contains("requestId"));
}

TEST_F(BadInputTest, BinaryFrameOnTheRequestSocketIsRefused) {
    auto c = connect();
    c->sendBinary({1, 2, 3});
    EXPECT_EQ((*c->next())["error"]["request"], "BINARY_FRAME");
}

TEST_F(BadInputTest, OversizedFrameClosesOnlyThatConnection) {
    Player bob = player("Bob");
    auto c = connect();
    // One byte past the configured limit, so the test follows the setting if it changes.
    c->sendRaw(std::string(config_.maxRequestBytes + 1, 'x'));
    EXPECT_TRUE(c->closed());
    EXPECT_FALSE(bob->call("accountDetails", Json::object()).contains("error"));
}

class RateLimitTest : public ServerTest {
protected:
    void configure(server::ServerConfig& c) override {
        c.requestRate = 5;
        c.requestBurst = 5;
    }
};

TEST_F(RateLimitTest, FloodingClientIsToldToSlowDown) {
    auto flooder = connect();
    auto calm = connect();
    int limited = 0;
    // With a burst of 5, 15 of the 20 calls exceed the initial allowance. Asking for only 10
    // refusals leaves room for five more calls let through by refill on a slow run.
    for (int i = 0; i < 20; ++i) {
        Json a = flooder->call("event", Json{{"eventKey", "checkVersion"}});
        // The flooder never logs in, so calls within the allowance fail too, but under
        // "authentication". The empty default keeps those out of the count.
        if (a["error"].value("request", "") == "RATE_LIMITED")
            ++limited;
    }
    EXPECT_GE(limited, 10);
    // Another connection has its own allowance.
    EXPECT_EQ(calm->call("event", Json{{"eventKey", "checkVersion"}})["error"]["authentication"],
              "NOTAUTHORIZED");
}

}  // namespace
}  // namespace kw::test
