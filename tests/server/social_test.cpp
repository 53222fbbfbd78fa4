// Friends: requests, acceptance, the list, online status and finding players, read the way
// the game reads them.
#include <set>

#include "server_fixture.h"

namespace kw::test {
namespace {

// The game's reading of a "findPlayers" answer: fifth comma segment, 5 characters cut in
// front and 4 behind, quotes removed.
std::string idFromFindPlayers(const std::string& text) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (;;) {
        auto comma = text.find(',', start);
        // After the last comma, find gives npos and the count becomes huge; substr cuts it to what
        // is left, so the final segment is kept too.
        segments.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // 9 is the 5 characters cut in front plus the 4 behind. Checking it first keeps the unsigned
    // subtraction below from wrapping round.
    if (segments.size() < 5 || segments[4].size() < 9)
        return "";
    // A segment such as "id":"ab12"}}}} has 15 characters, so 6 are kept from position 5: "ab12"
    // with its quotes, which are then erased.
    std::string id = segments[4].substr(5, segments[4].size() - 9);
    std::erase(id, '"');
    return id;
}

// The game's reading of "getPlayerFriends" script data: (id, name) pairs.
std::vector<std::pair<std::string, std::string>> friendsFromScriptData(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    // 19 is the 16 characters of {"friendsList":{ plus 3 closing braces. An empty list,
    // {"friendsList":{}}, has only 18 and so gives no pairs.
    if (text.size() < 19)
        return out;
    // {"friendsList":{"a1":{"k":"Al"}}} is cut to "a1":{"k":"Al", and dropping the quotes leaves
    // a1:{k:Al. With several friends, the braces that close the earlier entries are still inside
    // and are erased as well.
    std::string body = text.substr(16, text.size() - 19);
    std::erase(body, '"');
    std::erase(body, '}');
    std::size_t start = 0;
    for (;;) {
        auto comma = body.find(',', start);
        std::string seg = body.substr(start, comma - start);
        // The id ends at the first colon and the name starts after the second, so a1:{k:Al gives
        // (a1, Al). What lies between, the inner key and its brace, is passed over. A comma or
        // colon in a name would upset this scan.
        auto first = seg.find(':');
        auto second = seg.find(':', first + 1);
        out.emplace_back(seg.substr(0, first), seg.substr(second + 1));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

class SocialTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp does not stop this function, so registering the players has to
        // be held back here.
        if (IsSkipped())
            return;
        bob = player("Bob");
        al = player("Al");
    }
    Player bob;
    Player al;
};

TEST_F(SocialTest, FindPlayersAnswerGivesTheIdTheWayTheGameCutsIt) {
    // The account was registered as "Al", so the other two spellings show that the search ignores
    // case.
    for (const char* search : {"Al", "al", "AL"}) {
        Json answer = bob->event("findPlayers", Json{{"userName", search}});
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
        // Works on the raw text, not the parsed answer, because the scan counts commas and
        // characters: a change in key order or an added field would break it even with the same
        // data.
        EXPECT_EQ(idFromFindPlayers(bob->lastText()), al.id) << bob->lastText();
        // The challenge search treats shorter answers as "no such player".
        EXPECT_GE(bob->lastText().size(), 110u);
    }
    EXPECT_EQ(bob->event("findPlayers", Json{{"userName", "Nobody"}})["error"]["userName"],
              "NOT_FOUND");
}

TEST_F(SocialTest, FriendRequestIsPendingUntilAccepted) {
    Json sent = bob->event("friendRequest", Json{{"player_id", al.id}});
    ASSERT_FALSE(sent.contains("error")) << sent.dump();
    Json again = bob->event("friendRequest", Json{{"player_id", al.id}});
    EXPECT_NE(again["error"].dump().find("already made"), std::string::npos) << again.dump();

    Json incoming = al->event("getFriendRequests", Json::object());
    // Still one request after Bob asked twice, so the refused repeat left no second entry.
    ASSERT_EQ(incoming["scriptData"]["requests"].size(), 1u);
    EXPECT_EQ(incoming["scriptData"]["requests"][0]["id"], bob.id);

    // Nobody is a friend before the request is accepted.
    EXPECT_TRUE(
        al->event("getPlayerFriends", Json{{"group", "all"}})["scriptData"]["friendsList"].empty());
    ASSERT_FALSE(al->event("acceptFriendRequest", Json{{"player_id", bob.id}}).contains("error"));
    // Accepting uses the request up, so there is nothing left to accept the second time.
    Json twice = al->event("acceptFriendRequest", Json{{"player_id", bob.id}});
    EXPECT_TRUE(twice.contains("error"));
    // The refusal now differs from the "already made" above: what stands in the way is the
    // friendship, not a pending request.
    EXPECT_EQ(bob->event("friendRequest", Json{{"player_id", al.id}})["error"]["player_id"],
              "already friends");
}

TEST_F(SocialTest, AskingSomeoneWhoAskedYouMakesFriends) {
    bob->event("friendRequest", Json{{"player_id", al.id}});
    // Bob's request is still pending, so Al's own request counts as accepting it. The status is
    // "friends" at once, where a first request is answered with "sent".
    Json back = al->event("friendRequest", Json{{"player_id", bob.id}});
    EXPECT_EQ(back["scriptData"]["status"], "friends");
}

TEST_F(SocialTest, FriendRequestRefusals) {
    EXPECT_EQ(bob->event("friendRequest", Json{{"player_id", bob.id}})["error"]["player_id"],
              "SELF");
    EXPECT_EQ(bob->event("friendRequest", Json{{"player_id", "ffff"}})["error"]["player_id"],
              "NOT_FOUND");
    // A number where a string is expected is told apart from an unknown id, which gives NOT_FOUND.
    EXPECT_EQ(bob->event("friendRequest", Json{{"player_id", 5}})["error"]["player_id"], "INVALID");
    // Al exists but has never asked Bob, so what is missing is the request and not the player.
    EXPECT_EQ(bob->event("acceptFriendRequest", Json{{"player_id", al.id}})["error"]["player_id"],
              "NO_REQUEST");
}

TEST_F(SocialTest, FriendsListReadsBackThroughTheGameScan) {
    Player cy = player("Cy");
    makeFriends(bob, al);
    makeFriends(bob, cy);
    Json answer = bob->event("getPlayerFriends", Json{{"group", "all"}});
    ASSERT_FALSE(answer.contains("error"));
    // Script data as the client hands it to the game: re-serialised in the order received.
    std::string scriptData = nlohmann::ordered_json::parse(bob->lastText())["scriptData"].dump();
    auto friends = friendsFromScriptData(scriptData);
    // Comparing vectors makes the order count: Al was befriended before Cy and must be listed
    // first.
    std::vector<std::pair<std::string, std::string>> expected{{al.id, "Al"}, {cy.id, "Cy"}};
    EXPECT_EQ(friends, expected) << scriptData;

    Player dee = player("Dee");
    dee->event("getPlayerFriends", Json{{"group", "all"}});
    // ordered_json keeps the keys in the order received, while plain nlohmann::json would sort
    // them. The scan relies on fixed positions, so the order must survive.
    std::string empty = nlohmann::ordered_json::parse(dee->lastText())["scriptData"].dump();
    EXPECT_TRUE(friendsFromScriptData(empty).empty()) << empty;
}

TEST_F(SocialTest, OnlineStatusFollowsTheConnection) {
    makeFriends(bob, al);
    auto online = [&] {
        // The return value is ignored; the answer is judged by whether "true" appears anywhere in
        // the raw text, so an error also reads as offline.
        bob->event("onlineStatus", Json{{"friend", al.id}});
        return bob->lastText().find("true") != std::string::npos;
    };
    EXPECT_TRUE(online());
    al.client.reset();
    // The server notices the close on its own loop; give it a moment.
    bool offline = false;
    // Asks up to 50 times with 20 ms between tries, about a second in sleeps, and stops at the
    // first offline answer. A fixed pause would be slower or less reliable.
    for (int i = 0; i < 50 && !offline; ++i) {
        offline = !online();
        if (!offline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(offline);
}

TEST_F(SocialTest, OnlineStatusOnlyForFriends) {
    // Someone who is not a friend gets an error and not a plain "false", so the answer gives away
    // nothing about Al's connection.
    EXPECT_EQ(bob->event("onlineStatus", Json{{"friend", al.id}})["error"]["friend"], "NOT_FRIEND");
}

TEST_F(SocialTest, RemovingAFriendUnlinksBothListsAndOnlyTheSignedInPlayers) {
    Player cy = player("Cy");
    Player dee = player("Dee");
    makeFriends(bob, al);
    makeFriends(bob, cy);
    // friendsList is an object keyed by player id. The keys are gathered through iterators because
    // a range-for would yield only the values, and a set makes the comparisons below independent
    // of order.
    auto friendIds = [](Player& p) {
        std::set<std::string> ids;
        Json list =
            p->event("getPlayerFriends", Json{{"group", "all"}})["scriptData"]["friendsList"];
        for (auto it = list.begin(); it != list.end(); ++it)
            ids.insert(it.key());
        return ids;
    };

    // A stranger naming someone else's friend breaks nothing: the remover is always the
    // session's player, whatever else the request carries.
    Json stranger = dee->event("removeFriend", Json{{"player_id", cy.id}, {"user_id", bob.id}});
    // Cy is Bob's friend but not Dee's. Had the server acted on user_id, the removal would have
    // succeeded and Bob's list would have lost Cy.
    EXPECT_EQ(stranger["error"]["player_id"], "NOT_FRIEND") << stranger.dump();
    EXPECT_EQ(friendIds(bob), (std::set<std::string>{al.id, cy.id}));

    Json removed = bob->event("removeFriend", Json{{"player_id", al.id}});
    ASSERT_FALSE(removed.contains("error")) << removed.dump();
    EXPECT_EQ(removed["scriptData"]["status"], "removed");
    EXPECT_EQ(friendIds(bob), (std::set<std::string>{cy.id}));
    // Only Bob asked for the removal, yet Al's list is emptied too, while Bob's friendship with Cy
    // stays on both sides.
    EXPECT_TRUE(friendIds(al).empty());
    EXPECT_EQ(friendIds(cy), (std::set<std::string>{bob.id}));
    // The right to see Al's online status ends with the friendship.
    EXPECT_EQ(bob->event("onlineStatus", Json{{"friend", al.id}})["error"]["friend"], "NOT_FRIEND");

    // Gone from both sides, so neither can remove it again.
    for (auto [who, other] : {std::pair{&bob, &al}, std::pair{&al, &bob}}) {
        // The pairs hold pointers because a Player owns its connection and cannot be copied. The
        // dereference is needed to reach Player's own arrow operator, which leads on to the
        // client.
        EXPECT_EQ(
            (*who)->event("removeFriend", Json{{"player_id", other->id}})["error"]["player_id"],
            "NOT_FRIEND");
    }
    // A missing id and one of the wrong type have their own errors, so neither is mistaken for a
    // player who is not a friend.
    EXPECT_EQ(bob->event("removeFriend", Json::object())["error"]["player_id"], "REQUIRED");
    EXPECT_EQ(bob->event("removeFriend", Json{{"player_id", 7}})["error"]["player_id"], "INVALID");

    // The two can become friends again from the start.
    EXPECT_EQ(bob->event("friendRequest", Json{{"player_id", al.id}})["scriptData"]["status"],
              "sent");
}

}  // namespace
}  // namespace kw::test
