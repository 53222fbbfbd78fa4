// Single-player bests and the leaderboards; see docs/protocol.md, Leaderboards.
#include "server/service/scores.h"

#include <cmath>

#include "server/game_rules.h"

namespace kw::server {

namespace {
constexpr int64_t kMaxWave = 100000;
}  // namespace

Scores::Scores(Storage& storage, Replies& replies, Sessions& sessions, Wallet& wallet,
               std::function<int64_t()> clock)
    : storage_(storage),
      replies_(replies),
      sessions_(sessions),
      wallet_(wallet),
      clock_(std::move(clock)) {}

void Scores::singlePlayerBest(const Request& r, const std::string& key, const std::string& user,
                              const nlohmann::json& a) {
    auto wave = fields::integer(a, key.c_str());
    if (!wave || *wave < 0 || *wave > kMaxWave)
        return replies_.fail(r, err(key, wave.reason()));
    auto seconds = fields::number(a, "time");
    if (!seconds)
        return replies_.fail(r, err("time", seconds.reason()));
    if (!rules::gameTimeChecksOut(*seconds, *wave))
        return replies_.fail(r, err(key, "IMPLAUSIBLE"));
    auto account = storage_.accountById(user);
    if (!account)
        return replies_.fail(r, err("authentication", "NOTAUTHORIZED"));
    // Game time runs no faster than the wall clock, and the game plays one match at a time:
    // the match fits in logged-in time that no earlier score or match has used.
    auto matchMs = static_cast<int64_t>(std::ceil(*seconds * 1000.0));
    if (matchMs > sessions_.unusedPlayMs(*account))
        return replies_.fail(r, err("time", "LONGER_THAN_SESSION"));
    sessions_.usePlayMs(user, matchMs);
    storage_.submitBest(key, user, *wave, clock_());
    wallet_.earn(user, rules::endOfMatchDiamonds(*wave, key));
    auto e = storage_.entry(key, user);
    replies_.eventAnswer(r, key, Json{{"best", e ? e->score : *wave}});
}

void Scores::leaderboardData(Request& r) {
    if (!sessions_.authed(r))
        return;
    auto board = fields::string(r.body, "leaderboardShortCode");
    if (!board)
        return replies_.fail(r, err("leaderboardShortCode", board.reason()));
    if (!rules::isSingleBoard(*board) && !rules::isMultiBoard(*board))
        return replies_.fail(r, err("leaderboardShortCode", "UNKNOWN"));
    auto count = fields::integer(r.body, "entryCount").orDefault(10);
    if (!count || *count < 1 || *count > 100)
        return replies_.fail(r, err("entryCount", "INVALID"));
    std::string attribute = rules::scoreAttribute(*board);
    Json data = Json::array();
    for (const auto& row : storage_.top(*board, static_cast<int>(*count))) {
        Json e = Json::object();
        e["rank"] = row.rank;
        e["userId"] = row.userId;
        e["userName"] = row.userName;
        e[attribute] = row.score;
        data.push_back(std::move(e));
    }
    replies_.answer(r, Json{{"leaderboardShortCode", *board}, {"data", std::move(data)}});
}

void Scores::leaderboardEntries(Request& r) {
    auto* c = sessions_.authed(r);
    if (!c)
        return;
    const auto* boards = fields::find(r.body, "leaderboards");
    if (!boards)
        return replies_.fail(r, err("leaderboards", "REQUIRED"));
    if (!boards->is_array() || boards->empty() || boards->size() > 6) {
        return replies_.fail(r, err("leaderboards", "INVALID"));
    }
    // Layout per board: {"userId":..., "<attribute>": n, "rank": r}. The game reads it by
    // splitting the text at commas: the opening segment names the user and is skipped, the
    // score is not the last member, and "rank" is.
    Json body = Json::object();
    for (const auto& b : *boards) {
        if (!b.is_string())
            return replies_.fail(r, err("leaderboards", "INVALID"));
        std::string board = b.get<std::string>();
        if (!rules::isSingleBoard(board) && !rules::isMultiBoard(board)) {
            return replies_.fail(r, err("leaderboards", "UNKNOWN"));
        }
        auto e = storage_.entry(board, c->userId);
        if (!e)
            continue;
        Json entry = Json::object();
        entry["userId"] = e->userId;
        entry[rules::scoreAttribute(board)] = e->score;
        entry["rank"] = e->rank;
        body[board] = std::move(entry);
    }
    replies_.answer(r, std::move(body));
}

}  // namespace kw::server
