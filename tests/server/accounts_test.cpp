// Registration, authentication, lock-out, session tokens, log-out and account details.
#include "server/db/pg_database.h"
#include "server/db/sqlite_database.h"
#include "server_fixture.h"

namespace kw::test {
namespace {

using AccountsTest = ServerTest;

TEST_F(AccountsTest, RegisterThenAuthenticateGivesNameIdAndToken) {
    auto c = connect();
    Json reg = registerAccount(*c, "Bob", "hunter2");
    // Stops here on an error answer, so the comparisons below never run against fields that are
    // missing; the dump shows what came back.
    ASSERT_FALSE(reg.contains("error")) << reg.dump();
    EXPECT_EQ(reg["displayName"], "Bob");
    Json auth = login(*c, "Bob", "hunter2");
    ASSERT_FALSE(auth.contains("error")) << auth.dump();
    EXPECT_EQ(auth["displayName"], "Bob");
    EXPECT_EQ(auth["userId"], reg["userId"]);
    // The session token must be exactly 64 characters long. get<std::string>() throws if the field
    // is absent or not a string, which is why the error check comes first.
    EXPECT_EQ(auth["authToken"].get<std::string>().size(), 64u);
    // A user name is found whatever its case.
    auto other = connect();
    EXPECT_EQ(login(*other, "bob", "hunter2")["userId"], reg["userId"]);
}

TEST_F(AccountsTest, TakenUserNameIsRefusedWhateverItsCase) {
    auto c = connect();
    ASSERT_FALSE(registerAccount(*c, "Bob", "a").contains("error"));
    // "BOB" differs from the stored name in case alone and comes with another password, so the
    // refusal has to come from a comparison of names that ignores case.
    Json again = registerAccount(*c, "BOB", "b");
    EXPECT_EQ(again["error"]["USERNAME"], "TAKEN");
}

// One refused registration: `name` becomes the test's suffix, `fields` is sent as the request body
// as it stands, and `errorField` is the key that must turn up under "error". The code stored under
// that key is not compared.
struct BadRegistration {
    const char* name;
    Json fields;
    const char* errorField;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's short name instead of
// its own rendering of the whole struct.
void PrintTo(const BadRegistration& c, std::ostream* os) {
    *os << c.name;
}

// Joins the server fixture with the parameter interface, because ServerTest takes no parameter
// itself. Each row therefore runs as a separate test with its own fixture object.
class RegistrationRejects : public ServerTest,
                            public ::testing::WithParamInterface<BadRegistration> {};

TEST_P(RegistrationRejects, Fields) {
    auto c = connect();
    // Goes through call() with the raw fields rather than registerAccount(), since some rows leave
    // a field out or give it the wrong type.
    Json answer = c->call("register", GetParam().fields);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_TRUE(answer["error"].contains(GetParam().errorField)) << answer.dump();
}

// Each row spoils one field and keeps the others it sends well formed, so the reported key can be
// pinned to that field. The lambda turns `name` into the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationRejects,
    ::testing::Values(
        BadRegistration{"missingName", Json{{"password", "x"}}, "userName"},
        BadRegistration{"emptyName", Json{{"userName", ""}, {"password", "x"}}, "userName"},
        BadRegistration{"nameWithComma", Json{{"userName", "a,b"}, {"password", "x"}}, "userName"},
        BadRegistration{"nameWithQuote", Json{{"userName", "a\"b"}, {"password", "x"}}, "userName"},
        BadRegistration{"nameTooLong", Json{{"userName", std::string(25, 'a')}, {"password", "x"}},
                        "userName"},
        BadRegistration{"nameNotString", Json{{"userName", 12}, {"password", "x"}}, "userName"},
        BadRegistration{"emptyPassword", Json{{"userName", "ann"}, {"password", ""}}, "password"},
        BadRegistration{"passwordNotString", Json{{"userName", "ann"}, {"password", 5}},
                        "password"},
        BadRegistration{"displayNameWithColon",
                        Json{{"userName", "ann"}, {"password", "x"}, {"displayName", "a:b"}},
                        "displayName"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Both failures must give the same code, so a caller can't tell from the answer whether a name is
// registered. "Nobody" is tried with Bob's real password, which must not help.
TEST_F(AccountsTest, WrongPasswordOrUnknownNameIsUnrecognised) {
    auto c = connect();
    registerAccount(*c, "Bob", "right");
    // std::pair deduces const char* for both halves, so the two pairs share one type despite
    // string literals of different lengths; a braced list in a range-for needs that.
    for (auto [name, password] : {std::pair{"Bob", "wrong"}, std::pair{"Nobody", "right"}}) {
        Json auth = login(*c, name, password);
        EXPECT_EQ(auth["error"]["DETAILS"], "UNRECOGNISED") << name;
        EXPECT_FALSE(auth.contains("authToken"));
    }
}

TEST_F(AccountsTest, RepeatedFailuresLockTheAccountForAWhile) {
    auto c = connect();
    registerAccount(*c, "Bob", "right");
    // The failure that reaches the threshold is itself still answered UNRECOGNISED; the lock shows
    // from the next attempt on. With a threshold of 5, attempts 1 to 5 say UNRECOGNISED and
    // attempt 6 says LOCKED.
    for (int i = 0; i < config_.lockoutThreshold; ++i) {
        EXPECT_EQ(login(*c, "Bob", "wrong")["error"]["DETAILS"], "UNRECOGNISED");
    }
    // Locked: even the right password is refused, and says why.
    EXPECT_EQ(login(*c, "Bob", "right")["error"]["DETAILS"], "LOCKED");
    // Moves the test clock to one second before the lock ends, then two seconds further to one
    // second past it. For a lock of 60 seconds the logins fall at 59 and 61. The refused login in
    // between must not prolong the lock, or the last one would fail.
    advance(std::chrono::seconds(config_.lockoutSeconds - 1));
    EXPECT_EQ(login(*c, "Bob", "right")["error"]["DETAILS"], "LOCKED");
    advance(std::chrono::seconds(2));
    EXPECT_FALSE(login(*c, "Bob", "right").contains("error"));
}

TEST_F(AccountsTest, SuccessResetsTheFailureCount) {
    auto c = connect();
    registerAccount(*c, "Bob", "right");
    for (int round = 0; round < 3; ++round) {
        // Runs one failure short of the threshold, then logs in. With a threshold of 5 that is 4
        // failures a round; if the success did not clear the count, the first failure of the
        // second round would be the fifth and lock the account.
        for (int i = 0; i + 1 < config_.lockoutThreshold; ++i)
            login(*c, "Bob", "wrong");
        ASSERT_FALSE(login(*c, "Bob", "right").contains("error")) << "round " << round;
    }
}

TEST_F(AccountsTest, SessionTokenResumesUntilLogOut) {
    auto first = connect();
    registerAccount(*first, "Bob", "pw");
    Json auth = login(*first, "Bob", "pw");
    std::string token = auth["authToken"];

    // This connection never sends a password, so being able to ask for account details afterwards
    // rests on the resumed token alone.
    auto second = connect();
    Json resumed = second->call("resume", Json{{"authToken", token}});
    ASSERT_FALSE(resumed.contains("error")) << resumed.dump();
    EXPECT_EQ(resumed["userId"], auth["userId"]);
    EXPECT_FALSE(second->call("accountDetails", Json::object()).contains("error"));

    // Logging out has two effects to check: this connection loses its account at once, and the
    // token itself stops working, which takes a fresh connection to see.
    EXPECT_FALSE(second->call("logout", Json::object()).contains("error"));
    EXPECT_EQ(second->call("accountDetails", Json::object())["error"]["authentication"],
              "NOTAUTHORIZED");
    auto third = connect();
    EXPECT_EQ(third->call("resume", Json{{"authToken", token}})["error"]["authToken"], "INVALID");
    // A token that was never issued gets the same answer as one that was valid until the log-out.
    EXPECT_EQ(third->call("resume", Json{{"authToken", "0123"}})["error"]["authToken"], "INVALID");
}

TEST_F(AccountsTest, RequestsOtherThanLoginNeedAnAccount) {
    // No login happens on this connection. The same body goes out under every name, and the
    // authentication error must win whatever else the request would need.
    auto c = connect();
    for (const char* request : {"accountDetails", "event", "matchmaking", "buyVirtualGood",
                                "leaderboardData", "createChallenge", "logout"}) {
        Json answer = c->call(request, Json{{"eventKey", "checkVersion"}});
        EXPECT_EQ(answer["error"]["authentication"], "NOTAUTHORIZED") << request;
    }
}

TEST_F(AccountsTest, AccountDetailsListDiamondsAndEveryTeam) {
    Player p = player("Bob");
    Json details = p->call("accountDetails", Json::object());
    EXPECT_EQ(details["userId"], p.id);
    EXPECT_EQ(details["displayName"], "Bob");
    EXPECT_EQ(details["currencies"]["diamonds"], 0);
    // A missing key reads as null, which is not equal to 0, so this also proves that teams the
    // player doesn't own are listed explicitly with a zero.
    for (const char* good : {"orc", "nature", "undead", "prophet", "randomteam"}) {
        EXPECT_EQ(details["virtualGoods"][good], 0) << good;
    }
}

TEST_F(AccountsTest, AccountsSurviveARestart) {
    Player p = player("Bob", "pw");
    restartServer();
    // The old connection belonged to the server that was stopped, so a new one is opened. Getting
    // the same id back shows that the account was read from the database and not made anew.
    auto c = connect();
    EXPECT_EQ(login(*c, "Bob", "pw")["userId"], p.id);
}

TEST_F(AccountsTest, NeitherPasswordsNorTokensAreStoredReadably) {
    auto c = connect();
    registerAccount(*c, "Bob", "correct horse");
    std::string token = login(*c, "Bob", "correct horse")["authToken"];
    // Opens the server's own database directly, with the driver that matches the configuration,
    // because what is stored can't be seen through the request interface.
    std::unique_ptr<server::SqlDatabase> db;
    if (usingPostgres()) {
        db = std::make_unique<server::PgDatabase>(config_.database);
    } else {
        db = std::make_unique<server::SqliteDatabase>(config_.database);
    }
    // Neither query has a WHERE clause: the test makes one account and logs in once, and takes the
    // first cell of the first row.
    std::string hash = server::cellText(db->query("SELECT password_hash FROM accounts", {})[0][0]);
    std::string stored = server::cellText(db->query("SELECT token_hash FROM sessions", {})[0][0]);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with the Argon2id prefix.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
    // An empty value would also differ from the token, so the inequality below means something
    // only once this has passed.
    EXPECT_FALSE(stored.empty());
    EXPECT_NE(stored, token);
}

}  // namespace
}  // namespace kw::test
