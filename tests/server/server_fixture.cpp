// Starts a server per test with fast password hashing and a clock the test moves.
#include "server_fixture.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <random>

#include "server/accounts/password_hasher.h"

namespace kw::test {

// Only the exact value "pg" selects PostgreSQL; unset or anything else means a database file in a
// temporary directory.
bool usingPostgres() {
    const char* db = std::getenv("KW_TEST_DATABASE");
    return db && std::string(db) == "pg";
}

namespace {

// For statements that return no rows: a query with rows has a different result status and would be
// thrown as an error.
void pgExec(const std::string& url, const std::string& sql) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish(), which frees the connection's message. PQfinish() is needed
        // even when connecting failed.
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach PostgreSQL: " + message);
    }
    PGresult* r = PQexec(conn, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string message = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error(message);
}

}  // namespace

void ServerTest::SetUp() {
    config_.port = 0;
    config_.relayPort = 0;
    config_.hashThreads = 2;
    config_.hashCost = {1, 8192};  // libsodium's minimum: the rules are tested, not the cost
    config_.matchTimeoutSeconds = 0.5;
    config_.lockoutThreshold = 3;
    config_.lockoutSeconds = 60;
    config_.requestRate = 1000;
    config_.requestBurst = 2000;
    config_.minClientVersion = 104002;
    // Accounts are made at time 1e12 ms, so the diamond allowance starts from there.
    now_ = 1'000'000'000'000;
    if (usingPostgres()) {
        const char* url = std::getenv("KW_TEST_PG_URL");
        // The skip returns before any schema, directory or server exists, and TearDown() copes
        // with all three missing.
        if (!url)
            GTEST_SKIP() << "KW_TEST_PG_URL is not set (run under scripts/with-postgres)";
        // The random name keeps runs that share a database apart. It is stored before the schema
        // is created, so TearDown() tries to drop it even if creation fails.
        pgSchema_ = "t_" + server::randomHex(8);
        pgExec(url, "CREATE SCHEMA " + pgSchema_);
        std::string base = url;
        base += base.find('?') == std::string::npos ? "?" : "&";
        // %3D is an encoded equals sign inside the URL's query. The option makes unqualified table
        // names resolve to this test's schema.
        config_.database = base + "options=-csearch_path%3D" + pgSchema_;
    } else {
        dir_ = std::filesystem::temp_directory_path() / ("kw-server-test-" + server::randomHex(8));
        std::filesystem::create_directories(dir_);
        config_.database = (dir_ / "test.db").string();
    }
    // Runs after the defaults and before the server is built, so a test's own settings win.
    configure(config_);
    restartServer();
}

void ServerTest::restartServer() {
    // Destroyed first so that the old and new server never have the same database open together.
    // The database setting is unchanged, so stored data carries over.
    server_.reset();
    auto clock = clock_;
    server_ = std::make_unique<server::KingswardServer>(config_, [clock] { return clock->load(); });
    server_->start();
}

void ServerTest::TearDown() {
    // The server has to go before the files or schema it uses are removed.
    server_.reset();
    if (!dir_.empty())
        std::filesystem::remove_all(dir_);
    if (!pgSchema_.empty()) {
        // A failed drop leaves the schema behind but does not fail the test.
        try {
            pgExec(std::getenv("KW_TEST_PG_URL"), "DROP SCHEMA " + pgSchema_ + " CASCADE");
        } catch (const std::exception&) {
        }
    }
}

Json ServerTest::registerAccount(JsonClient& c, const std::string& name,
                                 const std::string& password) {
    return c.call("register",
                  Json{{"userName", name}, {"password", password}, {"displayName", name}});
}

Json ServerTest::login(JsonClient& c, const std::string& name, const std::string& password) {
    return c.call("authenticate", Json{{"userName", name}, {"password", password}});
}

Player ServerTest::player(const std::string& name, const std::string& password) {
    Player p{connect(), "", name};
    Json reg = registerAccount(*p.client, name, password);
    EXPECT_FALSE(reg.contains("error")) << reg.dump();
    Json auth = login(*p.client, name, password);
    EXPECT_FALSE(auth.contains("error")) << auth.dump();
    // Left empty when the login failed, which the check above has already recorded.
    p.id = auth.value("userId", "");
    return p;
}

// The order counts: b can only accept a request that a has already sent.
void ServerTest::makeFriends(Player& a, Player& b) {
    Json sent = a->event("friendRequest", Json{{"player_id", b.id}});
    ASSERT_FALSE(sent.contains("error")) << sent.dump();
    Json accepted = b->event("acceptFriendRequest", Json{{"player_id", a.id}});
    ASSERT_FALSE(accepted.contains("error")) << accepted.dump();
}

}  // namespace kw::test
