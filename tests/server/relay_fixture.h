// Two players, Bob and Al, matched and seated on the relay: the fixture of the relay and rating
// tests.
#pragma once

#include <optional>

#include "server/db/pg_database.h"
#include "server/db/sqlite_database.h"
#include "server/relay/relay_protocol.h"
#include "server_fixture.h"

namespace kw::test {

class RelayTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        bob = player("Bob");
        al = player("Al");
    }
    // Matches Bob (peer 1) and Al (peer 2) on `code`; returns their match-found messages.
    std::pair<Json, Json> match(const std::string& code = "normalmatch", int skill = 1) {
        bob->call("matchmaking", Json{{"matchShortCode", code}, {"skill", skill}});
        al->call("matchmaking", Json{{"matchShortCode", code}, {"skill", skill}});
        auto b = bob->waitPush("matchFound");
        auto a = al->waitPush("matchFound");
        EXPECT_TRUE(b && a);
        return {b.value_or(Json()), a.value_or(Json())};
    }
    // Both join and see ready; then the server's clock moves on by `playedFor`, by default as
    // long as a match must last to be rated.
    std::pair<std::unique_ptr<RelayClient>, std::unique_ptr<RelayClient>> seat(
        const std::pair<Json, Json>& found,
        std::optional<std::chrono::milliseconds> playedFor = std::nullopt) {
        auto one = connectRelay();
        auto two = connectRelay();
        one->join(found.first["accessToken"]);
        auto joined = one->waitFor(relay::kJoined);
        EXPECT_TRUE(joined && joined->peer == 1);
        two->join(found.second["accessToken"]);
        auto joined2 = two->waitFor(relay::kJoined);
        EXPECT_TRUE(joined2 && joined2->peer == 2);
        EXPECT_TRUE(one->waitFor(relay::kReady));
        EXPECT_TRUE(two->waitFor(relay::kReady));
        advance(playedFor.value_or(
            std::chrono::milliseconds(static_cast<int64_t>(config_.ratedMatchMinSeconds * 1000))));
        return {std::move(one), std::move(two)};
    }
    int64_t rating(Player& p, const std::string& board) {
        Json e = p->call("leaderboardEntries", Json{{"leaderboards", {board}}});
        if (!e.contains(board))
            return -1;
        return e[board][rules(board)];
    }
    static std::string rules(const std::string& board) { return board.substr(3); }
    // Ratings move on the request thread after the relay reports; wait for it.
    bool waitRating(Player& p, const std::string& board, int64_t expected) {
        for (int i = 0; i < 100; ++i) {
            if (rating(p, board) == expected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static RelayRecord laneState(const std::string& life) {
        RelayRecord r;
        r.setString(1, "Orc").setString(2, "3").setString(13, life);
        return r;
    }
    // Results reach the request thread after the relay decides them; waits until `count`
    // matches have one.
    bool waitRecorded(int64_t count) {
        std::unique_ptr<server::SqlDatabase> db;
        if (usingPostgres())
            db = std::make_unique<server::PgDatabase>(config_.database);
        else
            db = std::make_unique<server::SqliteDatabase>(config_.database);
        for (int i = 0; i < 200; ++i) {
            auto rows = db->query("SELECT COUNT(*) FROM matches WHERE winner IS NOT NULL", {});
            if (server::cellInt(rows[0][0]) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A match on `code` that Bob loses by reporting "Dead", after `playedFor` of play.
    void bobLoses(std::chrono::milliseconds playedFor, const std::string& code = "normalmatch",
                  int skill = 1) {
        auto [one, two] = seat(match(code, skill), playedFor);
        one->send(2, laneState("Dead"), {2});
        ASSERT_TRUE(two->waitFor(relay::kPacket));
    }
    Player bob;
    Player al;
};

}  // namespace kw::test
