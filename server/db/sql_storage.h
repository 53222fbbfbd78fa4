// Storage implemented with portable SQL over any SqlDatabase (SQLite or PostgreSQL).
#pragma once

#include <memory>

#include "server/db/sql_database.h"
#include "server/db/storage.h"

namespace kw::server {

// Implements the storage interface on top of a database it owns, leaving the differences between
// engines to that object. The constructor migrates the schema before any other call can run, and
// each operation then issues its statements through the same database object, so they all take
// part in whatever batch or transaction is open on it.
class SqlStorage : public Storage {
public:
    // Runs the schema migrations that the database has not seen yet.
    explicit SqlStorage(std::unique_ptr<SqlDatabase> db);

    // Points a rated match moves each way; a loser with fewer points drops to 0.
    static constexpr int kRatingStep = 5;

    // While a batch is open, operations such as purchase and finishMatch run in savepoints, so one
    // that throws undoes only its own writes. If the final commit fails, the writes of the whole
    // batch are lost, including those of calls that had already returned.
    void beginBatch() override { db_->openBatch(); }
    void commitBatch() override { db_->commitBatch(); }
    // An exception from the work is passed on after its writes are undone, so the caller still has
    // to handle it.
    void atomically(const std::function<void()>& work) override { db_->transaction(work); }

    bool createAccount(const Account& account, int64_t nowMs) override;
    std::optional<Account> accountByName(std::string_view userName) override;
    std::optional<Account> accountById(std::string_view userId) override;
    void setLoginFailures(std::string_view userId, int64_t failed, int64_t lockedUntilMs) override;

    void createSession(std::string_view tokenHash, std::string_view userId, int64_t nowMs) override;
    std::optional<std::string> sessionUser(std::string_view tokenHash) override;
    void deleteSession(std::string_view tokenHash) override;

    void creditDiamonds(std::string_view userId, int64_t amount, int64_t clockMs) override;
    DiamondLedger settleDiamonds(std::string_view userId, int64_t earned, int64_t claimed) override;
    void addPlayTime(std::string_view userId, int64_t deltaMs) override;
    PurchaseResult purchase(std::string_view userId, std::string_view good, int64_t price) override;
    std::map<std::string, int64_t> goods(std::string_view userId) override;

    FriendState friendState(std::string_view userId, std::string_view otherId) override;
    void addFriendRequest(std::string_view fromId, std::string_view toId, int64_t nowMs) override;
    bool acceptFriendRequest(std::string_view fromId, std::string_view toId) override;
    bool removeFriend(std::string_view userId, std::string_view friendId) override;
    std::vector<PlayerRef> friends(std::string_view userId) override;
    std::vector<PlayerRef> incomingFriendRequests(std::string_view userId) override;

    void submitBest(std::string_view board, std::string_view userId, int64_t score,
                    int64_t nowMs) override;
    std::vector<LeaderboardRow> top(std::string_view board, int limit) override;
    std::optional<LeaderboardRow> entry(std::string_view board, std::string_view userId) override;

    void createMatch(const MatchRecord& match) override;
    bool finishMatch(std::string_view matchId, std::string_view winnerId, std::string_view loserId,
                     int64_t nowMs, bool rated) override;
    int64_t ratedMatchesBetween(std::string_view a, std::string_view b, int64_t sinceMs) override;
    bool hasFinishedMatch(std::string_view userId, std::string_view board) override;
    std::optional<MatchRecord> match(std::string_view matchId) override;

private:
    // Called only by the constructor; an error here leaves no storage object behind.
    void migrate();
    // Shared by both account lookups so that they read the same columns. The column becomes part
    // of the SQL text and only the value is bound.
    std::optional<Account> accountWhere(std::string_view column, std::string_view value);

    std::unique_ptr<SqlDatabase> db_;
};

// Lower-cases ASCII letters: user names are unique and found without regard to case.
std::string nameKey(std::string_view name);

}  // namespace kw::server
