// Schema, migrations and the queries behind Storage.
#include "server/db/sql_storage.h"

#include <array>

namespace kw::server {

namespace {

// Carries out the storage operations as SQL with bound values, after first bringing the schema up
// to the newest migration. Reads turn rows into the structs of the storage interface by column
// position; writes let the database decide, through conflict clauses, conditions and RETURNING,
// whether anything changed. Operations that need several statements to agree run inside the
// database's transaction wrapper, which becomes a savepoint when a batch is open. Account lookups
// share one column list, and the two leaderboard reads share one ordering, so those pieces must
// change together. This helper copies a view into an owned string, because a bound parameter can
// hold a string but not a view.
std::string s(std::string_view v) {
    return std::string(v);
}

// Append-only: a database at version N runs migrations N+1... at start. Never edit a released one.
const std::array<const char*, 2> kMigrations = {
    R"sql(
CREATE TABLE accounts (
    user_id TEXT PRIMARY KEY,
    user_name TEXT NOT NULL,
    user_name_key TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    diamonds BIGINT NOT NULL DEFAULT 0,
    diamond_clock BIGINT NOT NULL,
    failed_logins BIGINT NOT NULL DEFAULT 0,
    locked_until BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    created_at BIGINT NOT NULL
);
CREATE TABLE goods (
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    good TEXT NOT NULL,
    quantity BIGINT NOT NULL,
    PRIMARY KEY (user_id, good)
);
CREATE TABLE friend_requests (
    from_id TEXT NOT NULL REFERENCES accounts(user_id),
    to_id TEXT NOT NULL REFERENCES accounts(user_id),
    created_at BIGINT NOT NULL,
    PRIMARY KEY (from_id, to_id)
);
CREATE TABLE friends (
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    friend_id TEXT NOT NULL REFERENCES accounts(user_id),
    PRIMARY KEY (user_id, friend_id)
);
CREATE TABLE scores (
    board TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    score BIGINT NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (board, user_id)
);
CREATE INDEX scores_by_rank ON scores (board, score DESC, updated_at, user_id);
CREATE TABLE matches (
    match_id TEXT PRIMARY KEY,
    board TEXT NOT NULL,
    player1 TEXT NOT NULL REFERENCES accounts(user_id),
    player2 TEXT NOT NULL REFERENCES accounts(user_id),
    created_at BIGINT NOT NULL,
    winner TEXT,
    loser TEXT,
    finished_at BIGINT
);
CREATE INDEX matches_by_player1 ON matches (player1, board);
CREATE INDEX matches_by_player2 ON matches (player2, board);
)sql",
    // The server's own account of play: logged-in time not yet used by scores, the diamonds
    // seen play is worth and the claims waiting for it, and which results moved ratings.
    R"sql(
ALTER TABLE accounts ADD COLUMN play_banked BIGINT NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN diamonds_earned BIGINT NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN diamonds_claimed BIGINT NOT NULL DEFAULT 0;
ALTER TABLE matches ADD COLUMN rated BIGINT NOT NULL DEFAULT 1;
CREATE INDEX matches_by_finish ON matches (finished_at);
)sql",
};

// The order is a contract: accountWhere reads these columns as cells 0 to 10 and fills Account in
// its field order, so a new column has to be added in the same place in all three.
constexpr const char* kAccountColumns =
    "user_id, user_name, display_name, password_hash, diamonds, diamond_clock, failed_logins, "
    "locked_until, play_banked, diamonds_earned, diamonds_claimed";

// Ties on score go to whoever reached it first, then to the lower id, so ranks are total.
constexpr const char* kRankOf =
    "SELECT 1 + COUNT(*) FROM scores o WHERE o.board = ? AND (o.score > ? OR (o.score = ? AND "
    "(o.updated_at < ? OR (o.updated_at = ? AND o.user_id < ?))))";

}  // namespace

// Bytes outside A to Z pass through unchanged, so "Bob" and "BOB" both become "bob" while accented
// letters keep their case and multi-byte characters stay intact. The result is stored in
// user_name_key, so with a different folding rule existing accounts would no longer be found under
// the keys they were saved with.
std::string nameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

SqlStorage::SqlStorage(std::unique_ptr<SqlDatabase> db) : db_(std::move(db)) {
    migrate();
}

void SqlStorage::migrate() {
    // Runs at each start, so it has to tolerate the table being there already; the version query
    // below needs the table to exist.
    db_->execScript("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    // The pending scripts and their version rows share one transaction: if a script fails, the
    // database stays at the version it had and the next start tries again from there.
    db_->transaction([&] {
        auto rows = db_->query("SELECT MAX(version) FROM schema_version", {});
        // MAX over an empty table gives one row holding NULL, which cellInt reads as 0, so a fresh
        // database runs the whole list.
        int64_t version = rows.empty() ? 0 : cellInt(rows[0][0]);
        // Index v holds migration v + 1. A database at version 1 starts at index 1, runs the
        // second script and records 2; one already at 2 skips the loop.
        for (auto v = static_cast<std::size_t>(version); v < kMigrations.size(); ++v) {
            db_->execScript(kMigrations[v]);
            db_->exec("INSERT INTO schema_version (version) VALUES (?)",
                      {static_cast<int64_t>(v + 1)});
        }
    });
}

// The insert gives back a row only when it took place, which is how a taken name is told from
// success without a separate lookup that another insert could overtake. Only a clash on the folded
// name is absorbed; a duplicate user_id still fails as an error. Login failures, the lock, banked
// play time and the earned and claimed figures are not taken from the given account but start at
// their column defaults of 0.
bool SqlStorage::createAccount(const Account& a, int64_t nowMs) {
    auto rows = db_->query(
        "INSERT INTO accounts (user_id, user_name, user_name_key, display_name, password_hash, "
        "diamonds, diamond_clock, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (user_name_key) DO NOTHING RETURNING user_id",
        {a.userId, a.userName, nameKey(a.userName), a.displayName, a.passwordHash, a.diamonds,
         a.diamondClockMs, nowMs});
    return !rows.empty();
}

// The column name is spliced into the statement, since a placeholder cannot stand for an
// identifier, so it must be a literal from this code and never come from input. Both columns in
// use are unique, so at most one row matches.
std::optional<Account> SqlStorage::accountWhere(std::string_view column, std::string_view value) {
    std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " +
                      std::string(column) + " = ?";
    auto rows = db_->query(sql, {s(value)});
    if (rows.empty())
        return std::nullopt;
    const auto& r = rows[0];
    return Account{cellText(r[0]), cellText(r[1]), cellText(r[2]), cellText(r[3]),
                   cellInt(r[4]),  cellInt(r[5]),  cellInt(r[6]),  cellInt(r[7]),
                   cellInt(r[8]),  cellInt(r[9]),  cellInt(r[10])};
}

// The name is folded the same way as when it was stored; comparing the raw name would miss any
// account looked up with capitals.
std::optional<Account> SqlStorage::accountByName(std::string_view userName) {
    return accountWhere("user_name_key", nameKey(userName));
}

std::optional<Account> SqlStorage::accountById(std::string_view userId) {
    return accountWhere("user_id", userId);
}

// Stores both figures as given instead of counting up, so the caller works out the new failure
// count and passes 0 for both to clear them.
void SqlStorage::setLoginFailures(std::string_view userId, int64_t failed, int64_t lockedUntilMs) {
    db_->exec("UPDATE accounts SET failed_logins = ?, locked_until = ? WHERE user_id = ?",
              {failed, lockedUntilMs, s(userId)});
}

void SqlStorage::createSession(std::string_view tokenHash, std::string_view userId, int64_t nowMs) {
    db_->exec("INSERT INTO sessions (token_hash, user_id, created_at) VALUES (?, ?, ?)",
              {s(tokenHash), s(userId), nowMs});
}

// An empty result means that no session is stored under this digest.
std::optional<std::string> SqlStorage::sessionUser(std::string_view tokenHash) {
    auto rows = db_->query("SELECT user_id FROM sessions WHERE token_hash = ?", {s(tokenHash)});
    if (rows.empty())
        return std::nullopt;
    return cellText(rows[0][0]);
}

// Deleting a digest that is not stored changes nothing and is not an error.
void SqlStorage::deleteSession(std::string_view tokenHash) {
    db_->exec("DELETE FROM sessions WHERE token_hash = ?", {s(tokenHash)});
}

// The sum is added inside the database and the clock moves in the same statement, so a span of
// play time cannot be paid without also being marked as paid.
void SqlStorage::creditDiamonds(std::string_view userId, int64_t amount, int64_t clockMs) {
    db_->exec("UPDATE accounts SET diamonds = diamonds + ?, diamond_clock = ? WHERE user_id = ?",
              {amount, clockMs, s(userId)});
}

// Adds the new figures first, then pays out the smaller of the two totals. With 10 diamonds, 3
// earned and 5 claimed, a call with earned 4 and claimed 0 makes it 7 earned against 5 claimed; 5
// are paid, leaving 15 diamonds, 2 earned and 0 claimed. What is left on either side waits for a
// later call.
DiamondLedger SqlStorage::settleDiamonds(std::string_view userId, int64_t earned, int64_t claimed) {
    return db_->transaction([&] {
        db_->exec(
            "UPDATE accounts SET diamonds_earned = diamonds_earned + ?, diamonds_claimed = "
            "diamonds_claimed + ? WHERE user_id = ?",
            {earned, claimed, s(userId)});
        // Every expression reads the row as it was, so the three move by the same amount.
        constexpr const char* kPaid =
            "CASE WHEN diamonds_earned < diamonds_claimed THEN diamonds_earned ELSE "
            "diamonds_claimed END";
        auto rows = db_->query(std::string("UPDATE accounts SET diamonds = diamonds + ") + kPaid +
                                   ", diamonds_earned = diamonds_earned - " + kPaid +
                                   ", diamonds_claimed = diamonds_claimed - " + kPaid +
                                   " WHERE user_id = ? RETURNING diamonds, diamonds_earned, "
                                   "diamonds_claimed",
                               {s(userId)});
        // An unknown user gets a ledger of zeros, the same answer as for an account that has
        // nothing.
        if (rows.empty())
            return DiamondLedger{};
        return DiamondLedger{cellInt(rows[0][0]), cellInt(rows[0][1]), cellInt(rows[0][2])};
    });
}

// The amount is signed: a negative one uses up banked time. Nothing here stops the sum at 0, so a
// caller that spends must not take more than is banked.
void SqlStorage::addPlayTime(std::string_view userId, int64_t deltaMs) {
    db_->exec("UPDATE accounts SET play_banked = play_banked + ? WHERE user_id = ?",
              {deltaMs, s(userId)});
}

PurchaseResult SqlStorage::purchase(std::string_view userId, std::string_view good, int64_t price) {
    // The debit and the delivery share one transaction, so if adding the good throws, the diamonds
    // come back.
    return db_->transaction([&] {
        auto owned = db_->query("SELECT quantity FROM goods WHERE user_id = ? AND good = ?",
                                {s(userId), s(good)});
        // Ownership is checked before the debit, so an owner is not charged again. A row with
        // quantity 0 counts as not owned, and the insert further down raises it to 1 instead of
        // clashing with it.
        if (!owned.empty() && cellInt(owned[0][0]) > 0)
            return PurchaseResult::AlreadyOwned;
        // The balance check and the debit are one statement, so a balance never goes negative.
        auto paid = db_->query(
            "UPDATE accounts SET diamonds = diamonds - ? WHERE user_id = ? AND diamonds >= ? "
            "RETURNING diamonds",
            {price, s(userId), price});
        // No row means that the balance was below the price, for example 100 against 120, or that
        // the account does not exist; both give the same answer, and nothing has been written by
        // then.
        if (paid.empty())
            return PurchaseResult::InsufficientFunds;
        db_->exec(
            "INSERT INTO goods (user_id, good, quantity) VALUES (?, ?, 1) "
            "ON CONFLICT (user_id, good) DO UPDATE SET quantity = goods.quantity + 1",
            {s(userId), s(good)});
        return PurchaseResult::Ok;
    });
}

std::map<std::string, int64_t> SqlStorage::goods(std::string_view userId) {
    std::map<std::string, int64_t> result;
    for (const auto& r :
         db_->query("SELECT good, quantity FROM goods WHERE user_id = ?", {s(userId)})) {
        result[cellText(r[0])] = cellInt(r[1]);
    }
    return result;
}

// The order of the checks decides the answer when several rows exist: friendship wins over
// requests, and when both players have asked each other, each of them sees RequestSent.
FriendState SqlStorage::friendState(std::string_view userId, std::string_view otherId) {
    if (!db_->query("SELECT 1 FROM friends WHERE user_id = ? AND friend_id = ?",
                    {s(userId), s(otherId)})
             .empty()) {
        return FriendState::Friends;
    }
    if (!db_->query("SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?",
                    {s(userId), s(otherId)})
             .empty()) {
        return FriendState::RequestSent;
    }
    if (!db_->query("SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?",
                    {s(otherId), s(userId)})
             .empty()) {
        return FriendState::RequestReceived;
    }
    return FriendState::None;
}

// A repeated request keeps its first created_at, and with it its place in the receiver's list,
// which is sorted by that time.
void SqlStorage::addFriendRequest(std::string_view fromId, std::string_view toId, int64_t nowMs) {
    db_->exec(
        "INSERT INTO friend_requests (from_id, to_id, created_at) VALUES (?, ?, ?) "
        "ON CONFLICT (from_id, to_id) DO NOTHING",
        {s(fromId), s(toId), nowMs});
}

bool SqlStorage::acceptFriendRequest(std::string_view fromId, std::string_view toId) {
    return db_->transaction([&] {
        // The delete doubles as the check: only a request that was really pending comes back as a
        // row, so without one no friendship is created.
        auto removed = db_->query(
            "DELETE FROM friend_requests WHERE from_id = ? AND to_id = ? RETURNING from_id",
            {s(fromId), s(toId)});
        if (removed.empty())
            return false;
        // The other player may have asked as well; left in place, that request would still be
        // listed as incoming between two players who are already friends.
        db_->exec("DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?",
                  {s(toId), s(fromId)});
        // A friendship is two rows, one for each direction, so friends and friendState can look up
        // by user_id alone. The conflict clause lets an existing row stand.
        for (auto [a, b] : {std::pair{fromId, toId}, std::pair{toId, fromId}}) {
            db_->exec(
                "INSERT INTO friends (user_id, friend_id) VALUES (?, ?) "
                "ON CONFLICT (user_id, friend_id) DO NOTHING",
                {s(a), s(b)});
        }
        return true;
    });
}

bool SqlStorage::removeFriend(std::string_view userId, std::string_view friendId) {
    // Both rows go together: a friendship seen from one side only would list a friend who
    // can no longer see the player.
    return db_->transaction([&] {
        auto removed = db_->query(
            "DELETE FROM friends WHERE (user_id = ? AND friend_id = ?) OR "
            "(user_id = ? AND friend_id = ?) RETURNING user_id",
            {s(userId), s(friendId), s(friendId), s(userId)});
        // True as soon as a row in either direction was removed.
        return !removed.empty();
    });
}

std::vector<PlayerRef> SqlStorage::friends(std::string_view userId) {
    std::vector<PlayerRef> result;
    // Sorted by the folded name, so capitals do not affect the order.
    for (const auto& r : db_->query(
             "SELECT a.user_id, a.display_name FROM friends f JOIN accounts a ON a.user_id = "
             "f.friend_id WHERE f.user_id = ? ORDER BY a.user_name_key",
             {s(userId)})) {
        result.push_back({cellText(r[0]), cellText(r[1])});
    }
    return result;
}

std::vector<PlayerRef> SqlStorage::incomingFriendRequests(std::string_view userId) {
    std::vector<PlayerRef> result;
    // Oldest request first; the user id settles equal times, so the order stays the same from call
    // to call.
    for (const auto& r :
         db_->query("SELECT a.user_id, a.display_name FROM friend_requests f JOIN accounts a ON "
                    "a.user_id = f.from_id WHERE f.to_id = ? ORDER BY f.created_at, a.user_id",
                    {s(userId)})) {
        result.push_back({cellText(r[0]), cellText(r[1])});
    }
    return result;
}

void SqlStorage::submitBest(std::string_view board, std::string_view userId, int64_t score,
                            int64_t nowMs) {
    // The comparison is strict, so an equal score leaves updated_at alone and the player keeps the
    // place earned by reaching it first. With 40 stored at time 100, another 40 at time 200
    // changes nothing, while 41 replaces both the score and the time.
    db_->exec(
        "INSERT INTO scores (board, user_id, score, updated_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (board, user_id) DO UPDATE SET score = excluded.score, "
        "updated_at = excluded.updated_at WHERE excluded.score > scores.score",
        {s(board), s(userId), score, nowMs});
}

std::vector<LeaderboardRow> SqlStorage::top(std::string_view board, int limit) {
    std::vector<LeaderboardRow> result;
    int64_t rank = 0;
    // Ranks are simply counted off, so this ordering must stay the same as the tie rules in
    // kRankOf, or a player's rank here would differ from the one entry reports. The index
    // scores_by_rank follows the same order.
    for (const auto& r : db_->query(
             "SELECT s.user_id, a.user_name, s.score FROM scores s JOIN accounts a ON a.user_id "
             "= s.user_id WHERE s.board = ? ORDER BY s.score DESC, s.updated_at, s.user_id "
             "LIMIT ?",
             {s(board), static_cast<int64_t>(limit)})) {
        result.push_back({++rank, cellText(r[0]), cellText(r[1]), cellInt(r[2])});
    }
    return result;
}

std::optional<LeaderboardRow> SqlStorage::entry(std::string_view board, std::string_view userId) {
    auto rows = db_->query(
        "SELECT s.score, s.updated_at, a.user_name FROM scores s JOIN accounts a ON a.user_id = "
        "s.user_id WHERE s.board = ? AND s.user_id = ?",
        {s(board), s(userId)});
    if (rows.empty())
        return std::nullopt;
    int64_t score = cellInt(rows[0][0]);
    int64_t updated = cellInt(rows[0][1]);
    // Counts the rows that stand ahead of this one and adds 1. With scores 30, 20 and 20, the
    // later of the two 20s has two rows ahead and gets rank 3. The score and the time are each
    // bound twice, once for the strict comparison and once for the tie.
    auto rank = db_->query(kRankOf, {s(board), score, score, updated, updated, s(userId)});
    return LeaderboardRow{cellInt(rank[0][0]), s(userId), cellText(rows[0][2]), score};
}

// The winner, loser and finish time stay NULL, and a NULL winner is what marks a match as open for
// finishMatch. The rated column starts at its default of 1, so it means nothing until there is a
// result.
void SqlStorage::createMatch(const MatchRecord& m) {
    db_->exec(
        "INSERT INTO matches (match_id, board, player1, player2, created_at) VALUES (?, ?, ?, "
        "?, ?)",
        {m.matchId, m.board, m.player1, m.player2, m.createdMs});
}

bool SqlStorage::finishMatch(std::string_view matchId, std::string_view winnerId,
                             std::string_view loserId, int64_t nowMs, bool rated) {
    return db_->transaction([&] {
        // One statement both checks and records: the match must still lack a winner, and the two
        // ids must be its two players, either way round. A repeated report therefore matches no
        // row and cannot move the ratings twice. The board comes back from the same row, so the
        // ratings change on the board the match was created for.
        auto updated = db_->query(
            "UPDATE matches SET winner = ?, loser = ?, finished_at = ?, rated = ? WHERE match_id "
            "= ? AND winner IS NULL AND ((player1 = ? AND player2 = ?) OR (player1 = ? AND "
            "player2 = ?)) RETURNING board",
            {s(winnerId), s(loserId), nowMs, int64_t{rated ? 1 : 0}, s(matchId), s(winnerId),
             s(loserId), s(loserId), s(winnerId)});
        if (updated.empty())
            return false;
        // The result is kept, but the scores stay as they are.
        if (!rated)
            return true;
        std::string board = cellText(updated[0][0]);
        const int64_t step = kRatingStep;
        // A first win creates the row with 5; later ones add 5 to what is there. The result and
        // both rating changes share the transaction, so a failure in one undoes them all.
        db_->exec(
            "INSERT INTO scores (board, user_id, score, updated_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (board, user_id) DO UPDATE SET score = scores.score + ?, updated_at = ?",
            {board, s(winnerId), step, nowMs, step, nowMs});
        // The loss stops at 0: 12 becomes 7, and 3 becomes 0. A player without a row gets one at
        // 0. The time is renewed even when the score stays at 0, which moves the player behind
        // others tied there.
        db_->exec(
            "INSERT INTO scores (board, user_id, score, updated_at) VALUES (?, ?, 0, ?) "
            "ON CONFLICT (board, user_id) DO UPDATE SET score = CASE WHEN scores.score > ? THEN "
            "scores.score - ? ELSE 0 END, updated_at = ?",
            {board, s(loserId), nowMs, step, step, nowMs});
        return true;
    });
}

// The bound is exclusive, so a match finished exactly at sinceMs is not counted. The test on
// winner is needed because open matches carry rated = 1 by default.
int64_t SqlStorage::ratedMatchesBetween(std::string_view a, std::string_view b, int64_t sinceMs) {
    auto rows = db_->query(
        "SELECT COUNT(*) FROM matches WHERE rated = 1 AND winner IS NOT NULL AND finished_at > ? "
        "AND ((player1 = ? AND player2 = ?) OR (player1 = ? AND player2 = ?))",
        {sinceMs, s(a), s(b), s(b), s(a)});
    return rows.empty() ? 0 : cellInt(rows[0][0]);
}

// Won or lost, rated or not, one finished match on the board is enough, so the search stops at the
// first.
bool SqlStorage::hasFinishedMatch(std::string_view userId, std::string_view board) {
    return !db_->query(
                   "SELECT 1 FROM matches WHERE board = ? AND winner IS NOT NULL AND (player1 = ? "
                   "OR player2 = ?) LIMIT 1",
                   {s(board), s(userId), s(userId)})
                .empty();
}

// Gives the pairing only; the record has no field for the result, so a finished match looks the
// same as an open one.
std::optional<MatchRecord> SqlStorage::match(std::string_view matchId) {
    auto rows = db_->query(
        "SELECT match_id, board, player1, player2, created_at FROM matches WHERE match_id = ?",
        {s(matchId)});
    if (rows.empty())
        return std::nullopt;
    const auto& r = rows[0];
    return MatchRecord{cellText(r[0]), cellText(r[1]), cellText(r[2]), cellText(r[3]),
                       cellInt(r[4])};
}

}  // namespace kw::server
