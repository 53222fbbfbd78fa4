// Searches, matches and their results; see docs/protocol.md, Matchmaking and The match result.
#include "server/service/matchmaking.h"

#include <algorithm>

#include "server/accounts/password_hasher.h"
#include "server/game_rules.h"

namespace kw::server {

namespace {
// How long an unfinished match stays in activeMatches_: 6 * 3600 * 1000 = 21,600,000 ms.
constexpr int64_t kForgetMatchAfterMs = int64_t{6} * 3600 * 1000;
// Look-back window for counting rated matches between the same two players.
constexpr int64_t kDayMs = int64_t{24} * 3600 * 1000;
}  // namespace

Matchmaking::Matchmaking(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
                         Replies& replies, Sessions& sessions, Social& social, Wallet& wallet,
                         RelayBridge relay, Clock clock)
    : io_(io),
      config_(config),
      storage_(storage),
      replies_(replies),
      sessions_(sessions),
      social_(social),
      wallet_(wallet),
      relay_(std::move(relay)),
      clock_(std::move(clock)),
      relayHost_(config.publicHost),
      relayPort_(config.relayPort) {}

// Timer handlers hold their own copy of this shared flag. A wait that has already completed may
// still run its handler without an error code after this object is gone, and the flag stops it
// from touching members.
Matchmaking::~Matchmaking() {
    *alive_ = false;
}

// Replaces the configured endpoint, for instance when the relay was bound to port 0 and its real
// port is known later. Messages built before this call carry the old values.
void Matchmaking::setRelayEndpoint(std::string host, uint16_t port) {
    relayHost_ = std::move(host);
    relayPort_ = port;
}

// searches_ holds the search by id and searchOf_ maps the user to that id; both entries must go
// together. Erasing the search also destroys its timer, which cancels the pending wait.
void Matchmaking::cancelSearch(const std::string& userId) {
    auto s = searchOf_.find(userId);
    if (s == searchOf_.end())
        return;
    searches_.erase(s->second);
    searchOf_.erase(s);
}

// A player may have several connections. The search ends only if the one that left had started it.
void Matchmaking::connectionLeft(uint64_t connection, const std::string& userId) {
    auto s = searchOf_.find(userId);
    if (s != searchOf_.end() && searches_.at(s->second).client == connection)
        cancelSearch(userId);
}

void Matchmaking::matchmaking(Request& r) {
    auto* c = sessions_.authed(r);
    if (!c)
        return;
    auto code = fields::string(r.body, "matchShortCode");
    if (!code)
        return replies_.fail(r, err("matchShortCode", code.reason()));
    auto expectedSkill = rules::skillOfMatchCode(*code);
    if (!expectedSkill)
        return replies_.fail(r, err("matchShortCode", "UNKNOWN"));
    // A missing action reads as an empty string, which means start a search.
    auto action = fields::string(r.body, "action").orDefault("");
    if (!action)
        return replies_.fail(r, err("action", action.reason()));
    if (*action == "cancel") {
        // A cancel that names another match code leaves the running search alone, yet it still
        // gets the plain success answer.
        auto s = searchOf_.find(c->userId);
        if (s != searchOf_.end() && searches_.at(s->second).code == *code)
            cancelSearch(c->userId);
        return replies_.answer(r, Json::object());
    }
    if (!action->empty())
        return replies_.fail(r, err("action", "UNKNOWN"));
    auto skill = fields::integer(r.body, "skill");
    if (!skill || *skill != *expectedSkill)
        return replies_.fail(r, err("skill", skill.reason()));
    // Refused rather than read as no group: a mistyped group must not land in the public pool.
    auto chosenGroup = fields::string(r.body, "matchGroup").orDefault("");
    if (!chosenGroup)
        return replies_.fail(r, err("matchGroup", chosenGroup.reason()));
    const std::string& group = *chosenGroup;
    // The match code gives the board for public searches; a challenge group replaces it with the
    // board of the challenge.
    std::string board = rules::boardOfMatchCode(*code);
    if (!group.empty()) {
        // A private group is a started challenge, and only its two players get in.
        auto challengeBoard = social_.groupBoard(group, c->userId);
        if (!challengeBoard)
            return replies_.fail(r, err("matchGroup", "NOT_ALLOWED"));
        board = *challengeBoard;
    }
    // Answered before looking for an opponent, because findOpponent() may push matchFound at once
    // and the reply should go out ahead of it.
    replies_.answer(r, Json::object());
    findOpponent(r.client, *c, *code, group, board, *skill);
}

// Pairs the caller with a waiting search that has the same code, group and skill, or else stores a
// new search with a timeout. The board is not compared; the match takes the board of the waiting
// search.
void Matchmaking::findOpponent(uint64_t client, const Sessions::Connection& c,
                               const std::string& code, const std::string& group,
                               const std::string& board, int64_t skill) {
    // Keeps one search per user: a new request replaces the old one, even if that came from
    // another connection.
    cancelSearch(c.userId);
    for (auto it = searches_.begin(); it != searches_.end(); ++it) {
        Search& s = it->second;
        if (s.code != code || s.group != group || s.skill != skill || s.userId == c.userId) {
            continue;
        }
        // The order matters: s refers into the map entry, so startMatch() and the searchOf_ lookup
        // must use it before the entry is erased.
        startMatch(s, client, c);
        searchOf_.erase(s.userId);
        searches_.erase(it);
        return;
    }
    uint64_t id = nextSearch_++;
    auto timer = std::make_unique<boost::asio::steady_timer>(io_);
    // The cast comes after the multiplication, so fractions of a second survive: 2.5 becomes 2500
    // ms.
    timer->expires_after(
        std::chrono::milliseconds(static_cast<int64_t>(config_.matchTimeoutSeconds * 1000)));
    auto alive = alive_;
    std::string userId = c.userId;
    // Captures copies, since the connection reference and the search may be gone when the timer
    // fires. The search is looked up by id because it may have been matched or cancelled after the
    // wait completed; a newer search by the same user has another id and is left alone.
    timer->async_wait([this, alive, id, userId, code](const boost::system::error_code& ec) {
        if (ec || !*alive)
            return;
        auto s = searches_.find(id);
        if (s == searches_.end())
            return;
        // Read before the erase, which destroys the search together with the timer that called
        // this handler.
        uint64_t searcher = s->second.client;
        searches_.erase(s);
        searchOf_.erase(userId);
        // The connection may have logged out or changed user while the search ran, and then the
        // push is skipped.
        if (sessions_.loggedInAs(searcher, userId))
            replies_.send(searcher, Json{{"push", "matchNotFound"}, {"matchShortCode", code}});
    });
    // The search owns its timer. Moving the unique_ptr leaves the timer object in place, so the
    // wait started above carries on.
    searches_.emplace(id, Search{client, c.userId, code, group, board, skill, std::move(timer)});
    searchOf_[c.userId] = id;
}

// The waiting player becomes seat 0 with peer id 1 and the newcomer seat 1 with peer id 2. The
// seats in the relay setup and the participants list must keep this same order.
void Matchmaking::startMatch(const Search& waiting, uint64_t client,
                             const Sessions::Connection& c) {
    auto first = storage_.accountById(waiting.userId);
    if (!first)
        return;
    MatchRecord record{randomHex(12), waiting.board, waiting.userId, c.userId, clock_()};
    // Recorded before anyone hears of it, so a rating can always find its match.
    storage_.createMatch(record);
    // Matches that never filled up on the relay get no result; forget them after a while.
    for (auto it = activeMatches_.begin(); it != activeMatches_.end();) {
        if (record.createdMs - it->second.createdMs > kForgetMatchAfterMs) {
            it = activeMatches_.erase(it);
        } else {
            ++it;
        }
    }
    activeMatches_[record.matchId] = {waiting.board, waiting.userId, c.userId, record.createdMs};
    RelayMatchSetup setup{
        record.matchId,
        {RelaySeatSetup{waiting.userId, randomHex(24)}, RelaySeatSetup{c.userId, randomHex(24)}}};
    Json participants = Json::array({
        Json{{"id", waiting.userId}, {"displayName", first->displayName}, {"peerId", 1}},
        Json{{"id", c.userId}, {"displayName", c.displayName}, {"peerId", 2}},
    });
    // Both players get the same message apart from the token, which opens that player's own seat.
    auto message = [&](const std::string& token) {
        return Json{{"push", "matchFound"},
                    {"matchId", record.matchId},
                    {"matchShortCode", waiting.code},
                    {"matchGroup", waiting.group},
                    {"host", relayHost_},
                    {"port", relayPort_},
                    {"accessToken", token},
                    {"participants", participants}};
    };
    // Both messages are built before setup is moved into the relay call, which would leave the
    // tokens empty. The relay is told before the players, so the tokens are handed over before
    // anyone can use them.
    Json m1 = message(setup.seats[0].accessToken);
    Json m2 = message(setup.seats[1].accessToken);
    if (relay_.openMatch)
        relay_.openMatch(std::move(setup));
    // Each to the connection that searched: another connection of the player did not ask.
    replies_.send(waiting.client, m1);
    replies_.send(client, m2);
}

// From here on ratingEvent() no longer finds the match among the active ones and relies on the
// stored result.
void Matchmaking::outcome(const RelayOutcome& outcome) {
    activeMatches_.erase(outcome.matchId);
    replies_.write("recording a match", [&] {
        auto record = storage_.match(outcome.matchId);
        if (!record)
            return;
        int64_t now = clock_();
        // Measured from the pairing, so the time the players took to join the relay is included.
        int64_t lasted = now - record->createdMs;
        auto minimum = static_cast<int64_t>(config_.ratedMatchMinSeconds * 1000);
        // With the defaults, a match of 29,999 ms is not rated and one of 30,000 ms can be, unless
        // the pair already has five rated matches in the last day. The count is taken before this
        // match is stored, so it does not include itself.
        bool rated = lasted >= minimum &&
                     storage_.ratedMatchesBetween(outcome.winnerId, outcome.loserId, now - kDayMs) <
                         config_.ratedMatchesPerPairPerDay;
        // When the result is not stored, nothing below runs: no play time is used and no diamonds
        // are paid. An unrated match that is stored still pays both players.
        if (!storage_.finishMatch(outcome.matchId, outcome.winnerId, outcome.loserId, now, rated))
            return;
        // Both played for as long as the match lasted: that time is used, and it is worth the
        // reward of the furthest wave it allows, on the match's difficulty.
        int64_t worth = rules::endOfMatchDiamonds(
            rules::furthestWaveWithin(static_cast<double>(lasted) / 1000.0), record->board);
        for (const std::string& player : {outcome.winnerId, outcome.loserId}) {
            if (auto account = storage_.accountById(player)) {
                // Uses up no more than the player has left: after a 90,000 ms match with 40,000 ms
                // unused, 40,000 is taken. A negative balance counts as zero.
                int64_t used = std::clamp<int64_t>(sessions_.unusedPlayMs(*account), 0, lasted);
                sessions_.usePlayMs(player, used);
            }
            wallet_.earn(player, worth);
        }
    });
}

// The key is the board name. The submitted figure must be an integer, but its value is not used;
// the answer carries the stored score.
void Matchmaking::ratingEvent(const Request& r, const std::string& key, const std::string& user,
                              const nlohmann::json& a) {
    std::string attribute = rules::scoreAttribute(key);
    if (auto change = fields::integer(a, attribute.c_str()); !change)
        return replies_.fail(r, err(attribute, change.reason()));
    // The rating moved when the relay saw the match end; the game's own figure is not
    // trusted. This acknowledges a match that was really played on that board.
    bool inMatch = false;
    // Covers a game that reports its result before the relay's outcome has been recorded here.
    for (const auto& [id, m] : activeMatches_) {
        if (m.board == key && (m.player1 == user || m.player2 == user))
            inMatch = true;
    }
    if (!inMatch && !storage_.hasFinishedMatch(user, key)) {
        return replies_.fail(r, err(attribute, "NO_RECORDED_MATCH"));
    }
    auto e = storage_.entry(key, user);
    // A player without an entry on this board is reported with a rating of 0.
    replies_.eventAnswer(r, key, Json{{"rating", e ? e->score : 0}});
}

// Withdraws the player's relay token and records no result; results arrive through outcome().
void Matchmaking::leaveMatch(const Request& r, const std::string& user, const nlohmann::json& a) {
    auto player = fields::string(a, "playerid");
    auto match = fields::string(a, "matchid");
    if (!player)
        return replies_.fail(r, err("playerid", player.reason()));
    if (!match)
        return replies_.fail(r, err("matchid", match.reason()));
    // Only the player themself can leave; the id in the request is checked, not believed.
    if (*player != user)
        return replies_.fail(r, err("playerid", "NOT_YOU"));
    auto record = storage_.match(*match);
    // A match that does not exist and one between other players get the same answer, so the reply
    // does not reveal which ids are real.
    if (!record || (record->player1 != user && record->player2 != user)) {
        return replies_.fail(r, err("matchid", "UNKNOWN"));
    }
    if (relay_.revoke)
        relay_.revoke(*match, user);
    replies_.eventAnswer(r, "leaveMatch", Json::object());
}

}  // namespace kw::server
