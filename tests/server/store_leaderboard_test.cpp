// Team purchases paid in diamonds, and the two leaderboard answers in the layouts the game scans.
#include <fmt/format.h>

#include "server_fixture.h"

namespace kw::test {
namespace {

// Runs purchases and leaderboard requests over a player's JSON connection and checks the answers,
// moving the fixture's clock forward by hand. The store tests first earn an exact balance through
// give, then buy and read the account back, so a refusal shows in the unchanged balance as well as
// in the error. The leaderboard tests report waves through post, which moves the clock past the
// match time it sends. They then read the ranking either as parsed Json or, through ownLine, from
// the raw text.
class StoreTest : public ServerTest {
protected:
    // Credits exactly `amount` diamonds as the game earns them: a long match played while
    // logged in, its score, then the game's credit event.
    void give(Player& p, int64_t amount) {
        // The match reported next lasts 20000 seconds, so the clock first moves 86400 seconds to
        // leave room for it. The ASSERT checks below leave only give itself, so the calling test
        // carries on after a failed credit.
        advance(std::chrono::hours(24));
        Json played =
            p->event("SINGLE_IMPOSSIBLE", Json{{"SINGLE_IMPOSSIBLE", 100}, {"time", 20000}});
        ASSERT_FALSE(played.contains("error")) << played.dump();
        Json answer = p->event("diamondHandler", Json{{"amount", amount}});
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
    }
    Json buy(Player& p, const std::string& good) {
        return p->call(
            "buyVirtualGood",
            Json{{"shortCode", good}, {"quantity", 1}, {"currencyShortCode", "diamonds"}});
    }
    Json details(Player& p) { return p->call("accountDetails", Json::object()); }
};

struct PriceCase {
    const char* good;
    int64_t price;
};

// GoogleTest finds this overload through the namespace of PriceCase and uses it in failure
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << c.good;
}

class TeamPrice : public StoreTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(TeamPrice, BoughtAtItsPriceAndNotBelow) {
    Player p = player("Bob");
    // For orc this gives 999: the purchase is refused and the 999 stay. One more diamond makes
    // exactly 1000, the purchase goes through and 0 are left, which pins the price from both
    // sides.
    give(p, GetParam().price - 1);
    EXPECT_EQ(buy(p, GetParam().good)["error"]["currency"], "INSUFFICIENT_FUNDS");
    EXPECT_EQ(details(p)["currencies"]["diamonds"], GetParam().price - 1);
    give(p, 1);
    Json bought = buy(p, GetParam().good);
    ASSERT_FALSE(bought.contains("error")) << bought.dump();
    Json d = details(p);
    EXPECT_EQ(d["currencies"]["diamonds"], 0);
    EXPECT_EQ(d["virtualGoods"][GetParam().good], 1);
}

// The lambda makes the good's code the last part of the test name, as in
// Teams/TeamPrice.BoughtAtItsPriceAndNotBelow/orc. GoogleTest takes only letters, digits and
// underscores there and needs unique names, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Teams, TeamPrice,
                         ::testing::Values(PriceCase{"orc", 1000}, PriceCase{"nature", 2000},
                                           PriceCase{"undead", 3000}, PriceCase{"prophet", 5000},
                                           PriceCase{"randomteam", 5000}),
                         [](const auto& tp) { return std::string(tp.param.good); });

TEST_F(StoreTest, ATeamIsBoughtOnce) {
    Player p = player("Bob");
    // 2500 would pay for two orcs at 1000, so the second refusal comes from ownership and not from
    // lack of funds. One price is taken: 2500 - 1000 = 1500.
    give(p, 2500);
    ASSERT_FALSE(buy(p, "orc").contains("error"));
    EXPECT_EQ(buy(p, "orc")["error"]["shortCode"], "ALREADY_OWNED");
    Json d = details(p);
    EXPECT_EQ(d["virtualGoods"]["orc"], 1);
    EXPECT_EQ(d["currencies"]["diamonds"], 1500);
}

TEST_F(StoreTest, RefusesWhatTheStoreDoesNotSell) {
    Player p = player("Bob");
    // Two orcs would cost 2000, so the refusal of quantity 2 cannot be for lack of diamonds. Each
    // error sits under the name of the request field that was refused, and the balance at the end
    // shows that nothing was charged.
    give(p, 5000);
    EXPECT_EQ(buy(p, "human")["error"]["shortCode"], "UNKNOWN");
    EXPECT_EQ(
        p->call("buyVirtualGood", Json{{"shortCode", "orc"},
                                       {"quantity", 2},
                                       {"currencyShortCode", "diamonds"}})["error"]["quantity"],
        "INVALID");
    EXPECT_EQ(p->call("buyVirtualGood",
                      Json{{"shortCode", "orc"},
                           {"quantity", 1},
                           {"currencyShortCode", "gold"}})["error"]["currencyShortCode"],
              "INVALID");
    EXPECT_EQ(details(p)["currencies"]["diamonds"], 5000);
}

// The game's reading of a leaderboard entries answer (the player's own line): the score text
// from segments naming the attribute but not "user", the rank from other segments with "rank".
std::pair<std::string, std::string> ownLine(const std::string& text, const std::string& attribute) {
    std::string score, rank;
    std::size_t start = 0;
    for (;;) {
        auto comma = text.find(',', start);
        // For the last segment comma is npos, and the huge count that results makes substr stop at
        // the end of the text.
        std::string seg = text.substr(start, comma - start);
        auto colon = seg.find(':');
        // With attribute SINGLE_NORMAL, the text {"SINGLE_NORMAL":20,"rank":2} splits into a score
        // segment giving 20 and a rank segment giving 2} without its brace. The score keeps
        // whatever follows its colon, so a quote or brace there shows up in the result. A segment
        // with both the attribute and "rank" counts as score unless it also has "user".
        if (seg.find(attribute) != std::string::npos && seg.find("user") == std::string::npos) {
            // A segment without a colon is added whole, since npos + 1 wraps round to 0.
            score += seg.substr(colon + 1);
        } else if (seg.find("rank") != std::string::npos) {
            for (char c : seg.substr(colon + 1)) {
                if (c != '}')
                    rank += c;
            }
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return {score, rank};
}

class LeaderboardTest : public ServerTest {
protected:
    // A match just long enough for `wave`, played while logged in.
    void post(Player& p, const std::string& board, int64_t wave) {
        // For wave 10 this is 100 + 87.5 = 187.5 seconds. The cast drops the fraction and the
        // added 1 moves the clock 188 seconds, so the time sent stays below the time passed.
        double seconds =
            10.0 * static_cast<double>(wave) + 0.875 * static_cast<double>(wave * wave);
        advance(std::chrono::seconds(static_cast<int64_t>(seconds) + 1));
        Json a = p->event(board, Json{{board, wave}, {"time", seconds}});
        ASSERT_FALSE(a.contains("error")) << a.dump();
    }
};

TEST_F(LeaderboardTest, DataListsTheTopWithRankNameAndScore) {
    std::vector<Player> players;
    // Players p00 to p11 post waves 10 to 21, so the last one to post leads.
    for (int i = 0; i < 12; ++i) {
        players.push_back(player(fmt::format("p{:02}", i)));
        post(players.back(), "SINGLE_NORMAL", 10 + i);
        advance(std::chrono::seconds(1));
    }
    // A tie goes to whoever got there first.
    Player late = player("late");
    // The ten entries asked for out of thirteen hold 21, 21, 20, 19 and so on down to 13 at index
    // 9, which pins the cut as well as the order.
    post(late, "SINGLE_NORMAL", 21);
    Json data = late->call("leaderboardData",
                           Json{{"leaderboardShortCode", "SINGLE_NORMAL"}, {"entryCount", 10}});
    ASSERT_EQ(data["data"].size(), 10u) << data.dump();
    EXPECT_EQ(data["data"][0]["rank"], 1);
    EXPECT_EQ(data["data"][0]["userName"], "p11");
    EXPECT_EQ(data["data"][0]["SINGLE_NORMAL"], 21);
    EXPECT_EQ(data["data"][1]["userName"], "late");
    EXPECT_EQ(data["data"][9]["rank"], 10);
    EXPECT_EQ(data["data"][9]["SINGLE_NORMAL"], 13);
}

TEST_F(LeaderboardTest, DataOfAnEmptyBoardAndBadRequests) {
    Player p = player("Bob");
    Json data = p->call("leaderboardData", Json{{"leaderboardShortCode", "HS_MULTI_HARD"}});
    EXPECT_TRUE(data["data"].empty());
    EXPECT_EQ(p->call("leaderboardData",
                      Json{{"leaderboardShortCode", "NOPE"}})["error"]["leaderboardShortCode"],
              "UNKNOWN");
    // A count of 0 is refused under its own field instead of being answered with an empty list.
    EXPECT_EQ(p->call("leaderboardData", Json{{"leaderboardShortCode", "SINGLE_HARD"},
                                              {"entryCount", 0}})["error"]["entryCount"],
              "INVALID");
}

TEST_F(LeaderboardTest, OwnEntryReadsBackThroughTheGameScan) {
    Player a = player("Ann");
    Player b = player("Bob");
    // Ann's 30 puts Bob's 20 in second place, so reading Ann's line by mistake would give 30 and 1
    // and fail both checks.
    post(a, "SINGLE_IMPOSSIBLE", 30);
    post(b, "SINGLE_IMPOSSIBLE", 20);
    b->call("leaderboardEntries", Json{{"leaderboards", {"SINGLE_IMPOSSIBLE"}}});
    // The scan needs the text exactly as received: dumping the parsed Json again would sort its
    // keys and could hide a layout the game cannot read.
    auto [score, rank] = ownLine(b->lastText(), "SINGLE_IMPOSSIBLE");
    EXPECT_EQ(score, "20") << b->lastText();
    EXPECT_EQ(rank, "2") << b->lastText();

    // No entry: both texts stay empty, which the game shows as "N/A".
    Player c = player("Cy");
    c->call("leaderboardEntries", Json{{"leaderboards", {"SINGLE_IMPOSSIBLE"}}});
    auto [noScore, noRank] = ownLine(c->lastText(), "SINGLE_IMPOSSIBLE");
    EXPECT_EQ(noScore, "");
    EXPECT_EQ(noRank, "");
}

TEST_F(LeaderboardTest, EntriesRefuseUnknownBoards) {
    Player p = player("Bob");
    EXPECT_TRUE(
        p->call("leaderboardEntries", Json{{"leaderboards", {"SINGLE_X"}}}).contains("error"));
    // Here the board is a plain string and not a list, which is refused as well.
    EXPECT_TRUE(
        p->call("leaderboardEntries", Json{{"leaderboards", "SINGLE_HARD"}}).contains("error"));
}

}  // namespace
}  // namespace kw::test
