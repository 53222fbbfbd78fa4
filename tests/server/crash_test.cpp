// The real kingsward-server under a write load, killed with SIGKILL at random moments: after each
// restart every write it acknowledged is still there and the database checks out.
//
// Clients drive the server through its request and relay ports as the game does: registrations,
// single-player scores, diamond claims, purchases, and relayed matches with a result. Each worker
// keeps a ledger of what the server acknowledged and of the one write it had in flight when the
// connection died (that one may or may not have been kept). KW_CRASH_KILLS and
// KW_CRASH_ROUND_MS make the run longer (scripts/soak).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "server/accounts/password_hasher.h"
#include "server/db/pg_database.h"
#include "server/db/sqlite_database.h"
#include "server/game_rules.h"
#include "server/relay/relay_protocol.h"
#include "server_fixture.h"
#include "test_client.h"

namespace kw::test {
namespace {

constexpr const char* kPassword = "crash-pw";
constexpr const char* kScoreBoard = "SINGLE_IMPOSSIBLE";
// What the scorers buy, in order; a team is bought once.
const std::vector<std::pair<std::string, int64_t>> kGoods = {
    {"orc", 1000}, {"nature", 2000}, {"undead", 3000}, {"prophet", 5000}, {"randomteam", 5000}};
// Logged-in time granted to the scorers up front, so that long matches are believable; their
// waves climb to a ceiling so that a long soak does not use it up.
constexpr int64_t kBankedPlayMs = 100'000'000'000'000;
constexpr int64_t kFirstWave = 100;
constexpr int64_t kTopWave = 300;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The server program in a child process; its stdout's first line names the ports.
class ServerProcess {
public:
    ~ServerProcess() { kill(SIGKILL); }

    void start(const std::string& database) {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<std::string> args = {
                KW_SERVER_BINARY, "--port", "0", "--relay-port", "0", "--database", database,
                "--hash-ops", "1", "--hash-memory-kib", "8", "--request-rate", "10000",
                // Every match counts, however short and however often the same pair plays.
                "--rated-match-seconds", "0", "--rated-matches-per-pair", "1000000", "--relay-rate",
                "10000", "--max-connections-per-address", "0"};
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(KW_SERVER_BINARY, argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string line = readLine(fds[0], std::chrono::seconds(30));
        close(fds[0]);
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("port=(\\d+) relay-port=(\\d+)")))
            throw std::runtime_error("server did not start: " + line);
        port_ = static_cast<uint16_t>(std::stoi(m[1]));
        relayPort_ = static_cast<uint16_t>(std::stoi(m[2]));
    }

    void kill(int signal) {
        if (pid_ <= 0)
            return;
        ::kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    uint16_t port() const { return port_; }
    uint16_t relayPort() const { return relayPort_; }

private:
    static std::string readLine(int fd, std::chrono::seconds timeout) {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (line.empty() || line.back() != '\n') {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c = 0;
            if (read(fd, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    uint16_t port_ = 0;
    uint16_t relayPort_ = 0;
};

// Everything the server acknowledged, and what it may have kept without saying so.
struct Ledger {
    struct Scorer {
        std::string id;
        int64_t best = 0;             // highest best an answer reported
        int64_t triedWave = 0;        // highest wave ever sent
        int64_t earnedAcked = 0;      // rewards of acknowledged scores
        int64_t earnedUncertain = 0;  // rewards of scores whose answer never came
        int64_t claimedAcked = 0;
        int64_t claimedUncertain = 0;
        std::set<std::string> goods;  // acknowledged purchases
        std::set<std::string> tried;  // every good asked for
    };
    struct Fighter {
        std::string id;
        int64_t rating = 0;  // the winner's rating once the server reported the result
    };

    std::mutex mutex;
    std::map<std::string, std::string> accounts;  // user id -> user name, from register answers
    std::vector<std::string> accountOrder;
    std::map<std::string, Scorer> scorers;  // by user name
    std::map<std::string, Fighter> fighters;
    std::set<std::string> matches;               // recorded (matchFound pushed)
    std::map<std::string, std::string> results;  // match id -> winner, once a rating showed it
    int64_t scores = 0;
    int64_t claims = 0;
    int64_t writes = 0;  // acknowledged writes, all kinds

    void account(const std::string& id, const std::string& name) {
        std::lock_guard lock(mutex);
        accounts[id] = name;
        accountOrder.push_back(name);
        ++writes;
    }
};

bool failed(const Json& answer) {
    return answer.contains("error");
}

// One round's connections: each worker loops until the server dies under it.
class Load {
public:
    Load(Ledger& ledger, std::atomic<bool>& stop) : ledger_(ledger), stop_(stop) {}

    void registrar(uint16_t port, int& next) {
        JsonClient c(port);
        while (!stop_) {
            std::string name = fmt::format("reg{}", next++);
            Json reg = c.call("register", Json{{"userName", name}, {"password", kPassword}});
            if (failed(reg)) {
                ADD_FAILURE() << "register " << name << ": " << reg.dump();
                return;
            }
            ledger_.account(reg["userId"], name);
        }
    }

    // Posts ever higher waves on the hardest board, claims each one's reward, and spends it on
    // the teams in turn: scores, credits and purchases from one player. Once it asked for every
    // team it goes on as the next of `names` (the last one keeps scoring).
    void scorer(uint16_t port, const std::vector<std::string>& names) {
        JsonClient c(port);
        std::size_t current = names.size();
        Ledger::Scorer* s = nullptr;
        int64_t diamonds = 0;
        while (!stop_) {
            std::size_t pick = 0;
            std::size_t nextGood = 0;
            {
                std::lock_guard lock(ledger_.mutex);
                while (pick + 1 < names.size() &&
                       ledger_.scorers[names[pick]].tried.size() == kGoods.size())
                    ++pick;
                s = &ledger_.scorers[names[pick]];
                while (nextGood < kGoods.size() && s->tried.count(kGoods[nextGood].first))
                    ++nextGood;
            }
            if (pick != current) {
                current = pick;
                const std::string& name = names[pick];
                if (failed(
                        c.call("authenticate", Json{{"userName", name}, {"password", kPassword}})))
                    return ADD_FAILURE() << "log-in of " << name;
                diamonds = 0;
            }
            const std::string& name = names[current];
            if (nextGood < kGoods.size() && diamonds >= kGoods[nextGood].second) {
                const auto& [good, price] = kGoods[nextGood];
                {
                    std::lock_guard lock(ledger_.mutex);
                    s->tried.insert(good);
                }
                Json bought = c.call(
                    "buyVirtualGood",
                    Json{{"shortCode", good}, {"quantity", 1}, {"currencyShortCode", "diamonds"}});
                if (failed(bought))
                    return ADD_FAILURE() << name << " buying " << good << ": " << bought.dump();
                diamonds = bought["currencies"]["diamonds"];
                std::lock_guard lock(ledger_.mutex);
                s->goods.insert(good);
                ++ledger_.writes;
                continue;
            }
            int64_t reward = 0;
            int64_t wave = 0;
            {
                std::lock_guard lock(ledger_.mutex);
                wave = std::clamp<int64_t>(s->triedWave + 1, kFirstWave, kTopWave);
                reward = server::rules::endOfMatchDiamonds(wave, kScoreBoard);
                s->triedWave = std::max(s->triedWave, wave);
                s->earnedUncertain += reward;
            }
            Json scored = c.event(kScoreBoard,
                                  Json{{kScoreBoard, wave},
                                       {"time", server::rules::minimumSecondsToReach(wave) + 1.0}});
            if (failed(scored))
                return ADD_FAILURE() << name << " scoring wave " << wave << ": " << scored.dump();
            {
                std::lock_guard lock(ledger_.mutex);
                s->best = std::max<int64_t>(s->best, scored["scriptData"]["best"]);
                s->earnedUncertain -= reward;
                s->earnedAcked += reward;
                s->claimedUncertain += reward;
                ++ledger_.scores;
                ++ledger_.writes;
            }
            Json claimed = c.event("diamondHandler", Json{{"amount", reward}});
            if (failed(claimed))
                return ADD_FAILURE() << name << " claiming " << reward << ": " << claimed.dump();
            diamonds = claimed["scriptData"]["diamonds"];
            std::lock_guard lock(ledger_.mutex);
            s->claimedUncertain -= reward;
            s->claimedAcked += reward;
            ++ledger_.claims;
            ++ledger_.writes;
        }
    }

    // Two players find each other, meet on the relay, trade a lane state each way, and the
    // second one dies: the first wins every match, so its rating only climbs.
    void matcher(uint16_t port, uint16_t relayPort, const std::string& winner,
                 const std::string& loser, const std::string& code, int skill) {
        JsonClient a(port), b(port);
        for (const auto& [c, name] : {std::pair{&a, &winner}, std::pair{&b, &loser}}) {
            if (failed(c->call("authenticate", Json{{"userName", *name}, {"password", kPassword}})))
                return ADD_FAILURE() << "log-in of " << *name;
        }
        std::string board = server::rules::boardOfMatchCode(code);
        std::string attribute = server::rules::scoreAttribute(board);
        Ledger::Fighter* f = nullptr;
        {
            std::lock_guard lock(ledger_.mutex);
            f = &ledger_.fighters[winner];
        }
        Json search{{"matchShortCode", code}, {"skill", skill}};
        while (!stop_) {
            if (failed(a.call("matchmaking", search)) || failed(b.call("matchmaking", search)))
                return ADD_FAILURE() << "matchmaking " << code;
            auto foundA = a.waitPush("matchFound", 5s);
            auto foundB = b.waitPush("matchFound", 5s);
            if (!foundA || !foundB)
                return lost("no matchFound for " + code);
            std::string matchId = (*foundA)["matchId"];
            if ((*foundB)["matchId"] != matchId)
                return ADD_FAILURE() << code << ": the two players were given different matches";
            {
                std::lock_guard lock(ledger_.mutex);
                ledger_.matches.insert(matchId);
                ++ledger_.writes;
            }
            // The rating as committed now: a result of the last round may have been kept
            // without the winner hearing of it.
            Json before = a.event(board, Json{{attribute, 5}});
            if (failed(before))
                return ADD_FAILURE() << "rating during match " << matchId << ": " << before.dump();
            int64_t expected = int64_t{before["scriptData"]["rating"]} + 5;
            RelayClient ra(relayPort), rb(relayPort);
            ra.join((*foundA)["accessToken"]);
            rb.join((*foundB)["accessToken"]);
            if (!ra.waitFor(relay::kReady) || !rb.waitFor(relay::kReady))
                return lost("match " + matchId + " never became ready");
            RelayRecord alive;
            alive.setString(1, "Orc").setString(13, "Alive");
            ra.send(2, alive, {2});
            rb.send(2, alive, {1});
            auto atB = rb.waitFor(relay::kPacket);
            auto atA = ra.waitFor(relay::kPacket);
            if (!atA || !atB)
                return lost("a lane state of match " + matchId + " never arrived");
            if (atA->record != alive || atB->record != alive)
                return ADD_FAILURE() << "the relay changed a lane state";
            RelayRecord dead;
            dead.setString(1, "Orc").setString(13, "Dead");
            rb.send(2, dead, {1});
            // The result has no answer of its own: it counts as acknowledged once the winner's
            // rating, read back through the server, shows it.
            auto deadline = std::chrono::steady_clock::now() + 5s;
            for (;;) {
                Json rating = a.event(board, Json{{attribute, 5}});
                if (!failed(rating) && rating["scriptData"]["rating"] == expected)
                    break;
                if (std::chrono::steady_clock::now() > deadline)
                    return ADD_FAILURE() << "match " << matchId << " never moved the rating";
                std::this_thread::sleep_for(5ms);
            }
            std::lock_guard lock(ledger_.mutex);
            f->rating = expected;
            ledger_.results[matchId] = f->id;
            ++ledger_.writes;
        }
    }

private:
    // Something that did not come: expected once the server is being killed, a fault before.
    void lost(const std::string& what) {
        if (!stop_)
            ADD_FAILURE() << what << " while the server was running";
    }

    Ledger& ledger_;
    std::atomic<bool>& stop_;
};

std::unique_ptr<server::SqlDatabase> openDatabase(const std::string& database) {
    if (database.starts_with("postgres"))
        return std::make_unique<server::PgDatabase>(database);
    return std::make_unique<server::SqliteDatabase>(database);
}

std::vector<std::vector<std::string>> rows(server::SqlDatabase& db, const std::string& sql,
                                           const std::vector<server::SqlParam>& params = {}) {
    std::vector<std::vector<std::string>> out;
    for (auto& r : db.query(sql, params)) {
        std::vector<std::string> row;
        for (auto& cell : r)
            row.push_back(server::cellText(cell));
        out.push_back(std::move(row));
    }
    return out;
}

int64_t number(server::SqlDatabase& db, const std::string& sql,
               const std::vector<server::SqlParam>& params = {}) {
    auto r = db.query(sql, params);
    return r.empty() ? 0 : server::cellInt(r[0][0]);
}

// The engine's own consistency checks, then the rules every committed transaction keeps.
void checkIntegrity(server::SqlDatabase& db, bool postgres) {
    if (!postgres) {
        auto check = rows(db, "PRAGMA integrity_check");
        ASSERT_EQ(check.size(), 1u);
        EXPECT_EQ(check[0][0], "ok");
        EXPECT_TRUE(rows(db, "PRAGMA foreign_key_check").empty());
    } else {
        // amcheck verifies every B-tree index against its table and every table's pages; it
        // needs a superuser to install, which the throw-away test cluster has.
        bool amcheck = true;
        try {
            db.execScript("CREATE EXTENSION IF NOT EXISTS amcheck SCHEMA public");
        } catch (const server::SqlError& e) {
            amcheck = false;
            std::cout << "amcheck not available (" << e.what() << "); constraints only\n";
        }
        if (amcheck) {
            EXPECT_GT(number(db,
                             "SELECT COUNT(*) FROM (SELECT public.bt_index_check(c.oid, true) "
                             "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN "
                             "pg_namespace n ON n.oid = c.relnamespace JOIN pg_am am ON am.oid = "
                             "c.relam WHERE n.nspname = current_schema() AND am.amname = "
                             "'btree') checked"),
                      0);
            auto corrupt = rows(db,
                                "SELECT c.relname, v.msg FROM pg_class c JOIN pg_namespace n ON "
                                "n.oid = c.relnamespace, LATERAL public.verify_heapam(c.oid) v "
                                "WHERE n.nspname = current_schema() AND c.relkind = 'r'");
            EXPECT_TRUE(corrupt.empty()) << corrupt[0][0] << ": " << corrupt[0][1];
        }
    }
    const std::vector<std::pair<const char*, const char*>> rules = {
        {"user names unique without regard to case",
         "SELECT COUNT(*) FROM (SELECT user_name_key FROM accounts GROUP BY user_name_key "
         "HAVING COUNT(*) > 1) d"},
        {"rows of players that do not exist",
         "SELECT (SELECT COUNT(*) FROM sessions WHERE user_id NOT IN (SELECT user_id FROM "
         "accounts)) + (SELECT COUNT(*) FROM goods WHERE user_id NOT IN (SELECT user_id FROM "
         "accounts)) + (SELECT COUNT(*) FROM scores WHERE user_id NOT IN (SELECT user_id FROM "
         "accounts)) + (SELECT COUNT(*) FROM matches WHERE player1 NOT IN (SELECT user_id FROM "
         "accounts) OR player2 NOT IN (SELECT user_id FROM accounts))"},
        {"negative balances, or earned and claimed diamonds both left unsettled",
         "SELECT COUNT(*) FROM accounts WHERE diamonds < 0 OR (diamonds_earned > 0 AND "
         "diamonds_claimed > 0)"},
        {"a team owned other than once", "SELECT COUNT(*) FROM goods WHERE quantity <> 1"},
        {"results naming someone who did not play, or half written",
         "SELECT COUNT(*) FROM matches WHERE (winner IS NULL) <> (finished_at IS NULL) OR "
         "(winner IS NOT NULL AND NOT ((winner = player1 AND loser = player2) OR (winner = "
         "player2 AND loser = player1)))"},
    };
    for (const auto& [what, sql] : rules)
        EXPECT_EQ(number(db, sql), 0) << what;
}

void checkLedger(server::SqlDatabase& db, Ledger& ledger) {
    std::lock_guard lock(ledger.mutex);
    for (const auto& [id, name] : ledger.accounts) {
        auto found = rows(db, "SELECT user_name FROM accounts WHERE user_id = ?", {id});
        ASSERT_EQ(found.size(), 1u) << "registration of " << name << " lost";
        EXPECT_EQ(found[0][0], name);
    }
    auto prices = [](const std::string& good) {
        for (const auto& [g, p] : kGoods) {
            if (g == good)
                return p;
        }
        return int64_t{0};
    };
    for (const auto& [name, s] : ledger.scorers) {
        int64_t best = number(db, "SELECT score FROM scores WHERE board = ? AND user_id = ?",
                              {std::string(kScoreBoard), s.id});
        EXPECT_GE(best, s.best) << name << ": an acknowledged best was lost";
        EXPECT_LE(best, s.triedWave) << name << ": a best nobody sent";
        std::set<std::string> owned;
        int64_t spent = 0;
        for (auto& r : rows(db, "SELECT good FROM goods WHERE user_id = ?", {s.id})) {
            owned.insert(r[0]);
            spent += prices(r[0]);
            EXPECT_TRUE(s.tried.count(r[0])) << name << " owns " << r[0] << " unasked";
        }
        for (const auto& good : s.goods)
            EXPECT_TRUE(owned.count(good)) << name << ": the purchase of " << good << " was lost";
        auto account = rows(db,
                            "SELECT diamonds, diamonds_earned, diamonds_claimed FROM accounts "
                            "WHERE user_id = ?",
                            {s.id});
        ASSERT_EQ(account.size(), 1u);
        // Every diamond credited is in the balance or was spent; what is not credited yet is
        // still waiting as earned or as claimed.
        int64_t paid = std::stoll(account[0][0]) + spent;
        int64_t earned = paid + std::stoll(account[0][1]);
        int64_t claimed = paid + std::stoll(account[0][2]);
        EXPECT_GE(earned, s.earnedAcked) << name << ": an acknowledged score's reward was lost";
        EXPECT_LE(earned, s.earnedAcked + s.earnedUncertain) << name << ": diamonds from nowhere";
        EXPECT_GE(claimed, s.claimedAcked) << name << ": an acknowledged claim was lost";
        EXPECT_LE(claimed, s.claimedAcked + s.claimedUncertain) << name << ": a claim nobody made";
    }
    for (const auto& matchId : ledger.matches) {
        auto found = rows(db, "SELECT winner FROM matches WHERE match_id = ?", {matchId});
        ASSERT_EQ(found.size(), 1u) << "match " << matchId << " lost";
        auto result = ledger.results.find(matchId);
        if (result != ledger.results.end()) {
            EXPECT_EQ(found[0][0], result->second) << "the result of match " << matchId;
        }
    }
    for (const auto& [name, f] : ledger.fighters) {
        int64_t rating = number(db,
                                "SELECT COALESCE(MAX(score), 0) FROM scores WHERE user_id = ? "
                                "AND board LIKE 'HS_MULTI_%'",
                                {f.id});
        EXPECT_GE(rating, f.rating) << name << ": an acknowledged result's rating was lost";
    }
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        if (usingPostgres()) {
            const char* url = std::getenv("KW_TEST_PG_URL");
            if (!url)
                GTEST_SKIP() << "KW_TEST_PG_URL is not set (run under scripts/with-postgres)";
            schema_ = "crash_" + server::randomHex(8);
            server::PgDatabase(url).execScript("CREATE SCHEMA " + schema_);
            database_ = std::string(url) +
                        (std::string(url).find('?') == std::string::npos ? "?" : "&") +
                        "options=-csearch_path%3D" + schema_;
        } else {
            dir_ = std::filesystem::temp_directory_path() / ("kw-crash-" + server::randomHex(8));
            std::filesystem::create_directories(dir_);
            database_ = (dir_ / "crash.db").string();
        }
    }

    void TearDown() override {
        server_.kill(SIGKILL);
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
        if (!schema_.empty()) {
            try {
                server::PgDatabase(std::getenv("KW_TEST_PG_URL"))
                    .execScript("DROP SCHEMA " + schema_ + " CASCADE");
            } catch (const std::exception&) {
            }
        }
    }

    ServerProcess server_;
    std::string database_;
    std::filesystem::path dir_;
    std::string schema_;
};

TEST_F(CrashSafety, EveryAcknowledgedWriteSurvivesSigkill) {
    const int kills = envInt("KW_CRASH_KILLS", 4);
    const int roundMs = envInt("KW_CRASH_ROUND_MS", 1200);
    constexpr int kScorers = 3;
    const int buyers = envInt("KW_CRASH_BUYERS", 3);  // accounts each scorer goes through
    const std::vector<std::pair<std::string, int>> codes = {
        {"normalmatch", 1}, {"hardmatch", 2}, {"impossiblematch", 3}};
    Ledger ledger;

    // The players the workers use, registered through the server and then granted logged-in
    // time while it is down, as an operator would.
    std::vector<std::vector<std::string>> scorers(kScorers);
    std::vector<std::string> fighters;
    server_.start(database_);
    {
        JsonClient c(server_.port());
        auto make = [&](const std::string& name) {
            Json reg = c.call("register", Json{{"userName", name}, {"password", kPassword}});
            if (failed(reg))
                throw std::runtime_error("register " + name + ": " + reg.dump());
            ledger.account(reg["userId"], name);
            return std::string(reg["userId"]);
        };
        for (int i = 0; i < kScorers; ++i) {
            for (int j = 0; j < buyers; ++j) {
                std::string name = fmt::format("scorer{}.{}", i, j);
                ledger.scorers[name].id = make(name);
                scorers[i].push_back(name);
            }
        }
        for (std::size_t i = 0; i < 2 * codes.size(); ++i) {
            std::string name = fmt::format("fighter{}", i);
            ledger.fighters[name].id = make(name);
            fighters.push_back(name);
        }
    }
    server_.kill(SIGTERM);
    {
        auto db = openDatabase(database_);
        for (const auto& [name, s] : ledger.scorers)
            db->exec("UPDATE accounts SET play_banked = ? WHERE user_id = ?",
                     {kBankedPlayMs, s.id});
    }

    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> when(roundMs / 4, roundMs);
    int nextRegistration = 0;
    for (int kill = 0; kill <= kills; ++kill) {
        server_.start(database_);
        {
            auto db = openDatabase(database_);
            checkIntegrity(*db, usingPostgres());
            checkLedger(*db, ledger);
        }
        // The last accounts acknowledged before the kill log in on the restarted server.
        std::vector<std::string> recent;
        {
            std::lock_guard lock(ledger.mutex);
            auto& order = ledger.accountOrder;
            recent.assign(order.end() - std::min<std::size_t>(order.size(), 3), order.end());
        }
        {
            JsonClient c(server_.port());
            for (const auto& name : recent) {
                Json auth =
                    c.call("authenticate", Json{{"userName", name}, {"password", kPassword}});
                EXPECT_FALSE(failed(auth)) << name << " cannot log in: " << auth.dump();
            }
        }
        if (HasFailure() || kill == kills)
            break;

        std::atomic<bool> stop{false};
        Load load(ledger, stop);
        std::vector<std::thread> workers;
        auto guarded = [&stop](auto body) {
            return [body, &stop] {
                try {
                    body();
                } catch (const std::exception& e) {
                    // The connection died with the server, and the round is over for this
                    // worker; before the kill that is a fault.
                    if (!stop)
                        ADD_FAILURE() << "a worker's connection failed: " << e.what();
                }
            };
        };
        uint16_t port = server_.port(), relayPort = server_.relayPort();
        workers.emplace_back(guarded([&] { load.registrar(port, nextRegistration); }));
        for (const auto& names : scorers)
            workers.emplace_back(guarded([&, names] { load.scorer(port, names); }));
        for (std::size_t i = 0; i < codes.size(); ++i) {
            workers.emplace_back(guarded([&, i] {
                load.matcher(port, relayPort, fighters[2 * i], fighters[2 * i + 1], codes[i].first,
                             codes[i].second);
            }));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(when(rng)));
        stop = true;
        server_.kill(SIGKILL);
        for (auto& w : workers)
            w.join();
    }

    std::lock_guard lock(ledger.mutex);
    int64_t goods = 0;
    for (const auto& [name, s] : ledger.scorers)
        goods += static_cast<int64_t>(s.goods.size());
    std::cout << fmt::format(
        "{} kills: {} acknowledged writes kept ({} registrations, {} scores, {} claims, {} "
        "purchases, {} matches, {} results)\n",
        kills, ledger.writes, ledger.accounts.size(), ledger.scores, ledger.claims, goods,
        ledger.matches.size(), ledger.results.size());
    // Each kind of write was acknowledged at least once, or the run proved nothing about it.
    EXPECT_GT(ledger.accounts.size(), ledger.scorers.size() + ledger.fighters.size());
    EXPECT_FALSE(ledger.results.empty());
    EXPECT_GT(goods, 0);
    int64_t bests = 0, claims = 0;
    for (const auto& [name, s] : ledger.scorers) {
        bests += s.best > 0;
        claims += s.claimedAcked > 0;
    }
    EXPECT_GE(bests, kScorers);
    EXPECT_GE(claims, kScorers);
}

}  // namespace
}  // namespace kw::test
