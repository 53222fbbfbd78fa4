// The main menu's friends list and challenges, its leaderboards and local bests, the score
// uploads and ratings, and the team store, against the stand-in back-end.
#include <fmt/format.h>

#include <optional>
#include <utility>
#include <vector>

#include "menus/store_manager.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/widget_rect.h"
#include "tests/menus/start_menu_fixture.h"

namespace kw::test {
namespace {

// A real user id's length, so that "findPlayers" answers have the back-end's length too.
constexpr const char* kBeaId = "5f3a00000000000000000be2";

// A "findPlayers" answer laid out as the back-end sends it.
std::string foundPlayer(const std::string& name, const std::string& id) {
    // The doubled braces are fmt's escape for single ones, needed because the text is a format
    // string and JSON at once. Name and id go in as they are, so they must not contain quotes or
    // backslashes.
    return fmt::format(
        R"({{"answer":"event","requestId":12,"eventKey":"findPlayers","scriptData":{{"player":{{"displayName":"{}","id":"{}"}}}}}})",
        name, id);
}

// Builds a refusal as one field with one reason: eventError("group", "INVALID") gives
// {"answer":"event","error":{"group":"INVALID"}}. The menu chooses some of its messages by these
// two strings, so they have to match exactly.
std::string eventError(const std::string& field, const std::string& reason) {
    return fmt::format(R"({{"answer":"event","error":{{"{}":"{}"}}}})", field, reason);
}

// Plays the menu as a logged-in player against the fake back-end. A test queues the answers it
// wants with answerNext, triggers the menu, and then steps the engine, since answers arrive over
// the following steps and not within the call. What the menu asked for is read back with
// eventsSent, usually after clearSent has dropped the requests of the login or of an earlier part.
class SocialStoreTest : public StartMenuTest {
protected:
    // Logs Ada in through the login window; `before` runs on the settings store first.
    void logIn(const std::function<void(SettingsStore&)>& before = nullptr, int64_t diamonds = 0) {
        // The account and its diamonds must be in place before the login asks for them, and
        // `before` is handed to open so that stored values are there when the login looks at them.
        // The steps afterwards let the answers arrive; if the login failed, the menu's own message
        // is printed.
        FakeBackend::Account& ada = backend.addAccount("ada", "secret", "Ada");
        ada.diamonds = diamonds;
        open(Server::Reachable, before);
        type("LoginMenu", "UsernameInput", "ada");
        type("LoginMenu", "PasswordInput", "secret");
        ui().TryToLogin();
        engine().step(4);
        ASSERT_FALSE(ui().offline) << failMessage();
    }
    // Hiding the window clears the way for the next check: without it, the message of an earlier
    // failure could be taken for the result of a later action.
    void closeFailWindow() { window("FailWindow").setActive(false); }

    // The attributes of every event of that key sent so far, in order.
    std::vector<Json> eventsSent(const std::string& key) {
        // A request without attributes still counts, as an empty object, so the size of the result
        // is the number of events sent under that key.
        std::vector<Json> out;
        for (const auto& r : backend.sent(key))
            out.push_back(Json::parse(r.jsonText).value("attributes", Json::object()));
        return out;
    }
    GameObject& friendsPanel() { return window("FriendsPanel"); }
    // The columns are child positions: name and status in a friend's row; rank, name and score in
    // a leaderboard row.
    std::string rowText(GameObject& row, int child) {
        return row.child(child)->getComponent<Text>()->text;
    }
    GameObject& boardRow(int r) { return *window("Rows").child(r); }
};

// ---- friends and challenges ---------------------------------------------------------------

TEST_F(SocialStoreTest, TheFriendsWindowListsTheAnswerWithEachFriendsStatus) {
    // Answers queued under one key are used in the order they were queued. Of the two status
    // answers the first goes to u2, which reads "Online", and the refusal to u3, which reads
    // "Unknown". The third friend has an empty id, so nothing is asked and its status stays blank.
    logIn();
    backend.answerNext(
        "getPlayerFriends",
        R"({"answer":"event","scriptData":{"friendsList":{"u2":{"displayName":"Bea"},"u3":{"displayName":"Cy"},"":{"displayName":"Ghost"}}}})");
    backend.answerNext("onlineStatus", R"({"answer":"event","scriptData":{"online":true}})");
    backend.answerNext("onlineStatus", eventError("friend", "NOT_FRIEND"));
    backend.clearSent();
    ui().ActivateFriendsWindow();
    engine().step(3);

    EXPECT_TRUE(shown("FriendsWindow"));
    ASSERT_EQ(eventsSent("getPlayerFriends"), (std::vector<Json>{Json{{"group", "all"}}}));
    ASSERT_EQ(friendsPanel().childCount(), 3);
    struct Row {
        const char* name;
        const char* status;
    };
    const Row rows[] = {{"Bea", "Online"}, {"Cy", "Unknown"}, {"Ghost", ""}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rowText(*friendsPanel().child(k), 0), rows[k].name) << k;
        EXPECT_EQ(rowText(*friendsPanel().child(k), 1), rows[k].status) << k;
    }
    // Each row sits below the one before it, and the list holds them all.
    for (int k = 1; k < 3; ++k) {
        // The y axis points up, so a lower row has smaller values: the upper edge of a row must
        // not lie above the lower edge of the row before it.
        const auto* above = friendsPanel().child(k - 1)->getComponent<WidgetRect>();
        const auto* below = friendsPanel().child(k)->getComponent<WidgetRect>();
        EXPECT_LE(below->offsetMax.y, above->offsetMin.y) << k;
    }
    // The last row's lower edge is negative, measured down from the top of the list. Its negated
    // value is the depth the rows reach, and the list must be at least that high.
    const auto* list = friendsPanel().getComponent<WidgetRect>();
    EXPECT_GE(list->offsetMax.y - list->offsetMin.y,
              -friendsPanel().child(2)->getComponent<WidgetRect>()->offsetMin.y);
    // A friend without an id gets no status request.
    EXPECT_EQ(eventsSent("onlineStatus"),
              (std::vector<Json>{Json{{"friend", "u2"}}, Json{{"friend", "u3"}}}));

    // A tap on a row selects that friend for a challenge.
    friendsPanel().child(1)->getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(ui().targetName, "Cy");
    EXPECT_EQ(ui().targetID, "u3");

    // Opening again replaces the rows; an empty list leaves none, offline shows red.
    backend.answerNext(
        "getPlayerFriends",
        R"({"answer":"event","scriptData":{"friendsList":{"u9":{"displayName":"Di"}}}})");
    backend.answerNext("onlineStatus", R"({"answer":"event","scriptData":{"online":false}})");
    ui().ActivateFriendsWindow();
    engine().step(3);
    ASSERT_EQ(friendsPanel().childCount(), 1);
    EXPECT_EQ(rowText(*friendsPanel().child(0), 0), "Di");
    EXPECT_EQ(rowText(*friendsPanel().child(0), 1), "Offline");
    backend.answerNext("getPlayerFriends", R"({"answer":"event","scriptData":{"friendsList":{}}})");
    ui().GetFriendslist();
    engine().step(3);
    EXPECT_EQ(friendsPanel().childCount(), 0);
}

TEST_F(SocialStoreTest, AFailedFriendsListSaysSoAndKeepsTheRows) {
    logIn();
    backend.answerNext(
        "getPlayerFriends",
        R"({"answer":"event","scriptData":{"friendsList":{"u2":{"displayName":"Bea"}}}})");
    ui().ActivateFriendsWindow();
    engine().step(3);
    ASSERT_EQ(friendsPanel().childCount(), 1);
    // The refusal replaces just the answer to this one request. The rows already on screen must
    // survive it, so they may be cleared only once a good list has come.
    backend.answerNext("getPlayerFriends", eventError("group", "INVALID"));
    ui().GetFriendslist();
    engine().step(3);
    EXPECT_EQ(failMessage(), "Problem retrieving friends list");
    ASSERT_EQ(friendsPanel().childCount(), 1);
    EXPECT_EQ(rowText(*friendsPanel().child(0), 0), "Bea");
}

TEST_F(SocialStoreTest, RemovingTheSelectedFriendUnlinksBothAndRefreshesTheList) {
    // The ids are copied into strings, so they do not depend on the account objects while more
    // accounts are added.
    const std::string bea = backend.addAccount("bea", "pw", "Bea").userId;
    const std::string cy = backend.addAccount("cy", "pw", "Cy").userId;
    const std::string dee = backend.addAccount("dee", "pw", "Dee").userId;
    logIn();
    // The friendships are made in the back-end itself and no list answer is queued. The list is
    // thus answered from the accounts, and a removal shows up in the next refresh.
    backend.befriend("ada", "bea");
    backend.befriend("ada", "cy");
    ui().ActivateFriendsWindow();
    engine().step(3);
    ASSERT_EQ(friendsPanel().childCount(), 2);
    ASSERT_EQ(rowText(*friendsPanel().child(0), 0), "Bea");
    EXPECT_FALSE(shown("NoFriendsText"));
    Button& remove = button("RemoveFriendButton");

    // Nothing picked in the list, or only a player found by name for a challenge: nothing goes.
    remove.onClick.invoke();
    EXPECT_EQ(failMessage(), "Select a friend to remove");
    closeFailWindow();
    // SelectName sets the target of a challenge, but that is not a pick in the friends list.
    // Removal has to tell the two apart, or it would ask about a player who is no friend.
    ui().SelectName("Dee", dee);
    remove.onClick.invoke();
    EXPECT_EQ(failMessage(), "Select a friend to remove");
    closeFailWindow();
    EXPECT_TRUE(backend.sent("removeFriend").empty());

    // A tap picks the row and shows it picked; the others stay plain.
    friendsPanel().child(0)->getComponent<Button>()->onClick.invoke();
    // The two colours are taken from the first tap and then expected the other way round after the
    // second, so the test depends on no fixed colour and shows that the old pick is unmarked.
    const glm::vec4 picked = friendsPanel().child(0)->getComponent<Image>()->color;
    const glm::vec4 plain = friendsPanel().child(1)->getComponent<Image>()->color;
    EXPECT_NE(picked, plain);
    friendsPanel().child(1)->getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(friendsPanel().child(0)->getComponent<Image>()->color, plain);
    EXPECT_EQ(friendsPanel().child(1)->getComponent<Image>()->color, picked);

    // The removal is asked first; keeping the friend sends nothing, and a question left open
    // when the window closes is gone when it opens again.
    Button& confirm = button("ConfirmRemoveButton");
    remove.onClick.invoke();
    EXPECT_TRUE(shown("RemoveFriendConfirm"));
    EXPECT_EQ(textOf("RemoveFriendText"), "Remove Cy from your friends?");
    button("KeepFriendButton").onClick.invoke();
    EXPECT_FALSE(shown("RemoveFriendConfirm"));
    remove.onClick.invoke();
    // Leaves with the question still open. Opening the window again must hide it, or an old
    // question could be confirmed against a new list.
    ui().Return();
    ui().ActivateFriendsWindow();
    engine().step(3);
    EXPECT_FALSE(shown("RemoveFriendConfirm"));
    EXPECT_TRUE(backend.sent("removeFriend").empty());

    // A refusal says so and leaves the list and the pick as they were.
    closeFailWindow();
    // The queued refusal takes the place of the back-end's own handling, so the friendship stays
    // in the accounts, and the row, the target and Cy's friend list can all be checked as
    // unchanged.
    backend.answerNext("removeFriend", eventError("player_id", "INVALID"));
    remove.onClick.invoke();
    confirm.onClick.invoke();
    engine().step(3);
    EXPECT_EQ(failMessage(), "Problem removing Cy from your friends");
    EXPECT_EQ(friendsPanel().childCount(), 2);
    EXPECT_EQ(ui().targetID, cy);
    EXPECT_EQ(backend.account("cy")->friends.size(), 1u);

    closeFailWindow();
    // Bea is picked and the question opened, then Cy is tapped before confirming. The request must
    // carry Bea's id: the question keeps the friend it was opened for and does not read the
    // current pick when confirmed.
    friendsPanel().child(0)->getComponent<Button>()->onClick.invoke();
    backend.clearSent();
    remove.onClick.invoke();
    EXPECT_EQ(textOf("RemoveFriendText"), "Remove Bea from your friends?");
    // A tap on another row while the question is open does not change whom it is about.
    friendsPanel().child(1)->getComponent<Button>()->onClick.invoke();
    confirm.onClick.invoke();
    EXPECT_FALSE(shown("RemoveFriendConfirm"));
    // The steps cover two exchanges in a row, the removal and then the fresh list that it sets
    // off.
    engine().step(4);
    EXPECT_EQ(failMessage(), "");
    EXPECT_EQ(eventsSent("removeFriend"), (std::vector<Json>{Json{{"player_id", bea}}}));
    ASSERT_EQ(friendsPanel().childCount(), 1);
    EXPECT_EQ(rowText(*friendsPanel().child(0), 0), "Cy");
    EXPECT_TRUE(backend.account("bea")->friends.empty());
    // The pick made while the question was open stays; the removed friend is not it.
    EXPECT_EQ(ui().targetID, cy);

    // Cy ended it first: the row still shown goes without a complaint.
    backend.account("cy")->friends.clear();
    // Both sides are cleared, so the back-end no longer knows the friendship while the menu still
    // shows the row. The removal must then end quietly, with the row gone after the refresh.
    backend.account("ada")->friends.clear();
    friendsPanel().child(0)->getComponent<Button>()->onClick.invoke();
    remove.onClick.invoke();
    confirm.onClick.invoke();
    engine().step(4);
    EXPECT_EQ(failMessage(), "");
    EXPECT_EQ(friendsPanel().childCount(), 0);
    // The removed friend is no longer the target of a challenge.
    EXPECT_EQ(ui().targetID, "");
    EXPECT_EQ(ui().targetName, "");
    // The empty list says how to fill it.
    EXPECT_TRUE(shown("NoFriendsText"));
}

// The two optionals serve as script and expectation at once. A value is queued as the answer and
// the matching request must have been sent; an empty one queues nothing, and that request must not
// appear.
struct FriendRequestCase {
    const char* typed;
    std::optional<std::string> found;    // the "findPlayers" answer; none: not even asked
    std::optional<std::string> request;  // the "friendRequest" answer; none: not sent
    const char* message;
};

TEST_F(SocialStoreTest, AFriendRequestNamesTheOutcome) {
    const FriendRequestCase cases[] = {
        {"ADA", std::nullopt, std::nullopt, "You cannot add yourself"},
        {"nobody", eventError("userName", "NOT_FOUND"), std::nullopt, "No player by that name"},
        {"nobody", std::string(R"({"answer":"event","scriptData":{}})"), std::nullopt,
         "No player by that name"},
        {"BeA", foundPlayer("Bea", kBeaId),
         std::string(R"({"answer":"event","scriptData":{"status":"sent"}})"),
         "Friend request sent to BeA"},
        {"Bea", foundPlayer("Bea", kBeaId), eventError("player_id", "request already made"),
         "Friend request alredy pending"},
        {"Bea", foundPlayer("Bea", kBeaId), eventError("player_id", "already friends"),
         "No player by that name"},
    };
    logIn();
    ui().ActivateFindFriendsWindow();
    for (const FriendRequestCase& c : cases) {
        SCOPED_TRACE(c.typed);
        closeFailWindow();
        backend.clearSent();
        if (c.found)
            backend.answerNext("findPlayers", *c.found);
        if (c.request)
            backend.answerNext("friendRequest", *c.request);
        type("FindFriendsWindow", "InputFriendNameField", c.typed);
        ui().AddFriend();
        engine().step(3);
        // The message repeats the name as typed, not as found: "BeA" finds the player "Bea" and
        // reads "Friend request sent to BeA". The player's own name is recognised in any case and
        // refused before a search.
        EXPECT_EQ(failMessage(), c.message);
        // The search sends the name as typed.
        const std::vector<Json> searched =
            c.found ? std::vector<Json>{Json{{"userName", c.typed}}} : std::vector<Json>{};
        // The request carries the id from the search answer, so the typed name serves only to find
        // the player.
        const std::vector<Json> requested =
            c.request ? std::vector<Json>{Json{{"player_id", kBeaId}}} : std::vector<Json>{};
        EXPECT_EQ(eventsSent("findPlayers"), searched);
        EXPECT_EQ(eventsSent("friendRequest"), requested);
    }
}

TEST_F(SocialStoreTest, AChallengeByNameFindsThePlayerAndSendsTheChosenDifficulty) {
    logIn();
    GameObject& finder = window("FindChallengerWindow");
    finder.setActive(true);
    // The player's own name in any case is refused before any search.
    type("FindChallengerWindow", "InputChallengerNameField", "aDa");
    ui().ChallengeByName();
    EXPECT_EQ(failMessage(), "You can't challenge yourself");
    EXPECT_TRUE(backend.sent("findPlayers").empty());

    // Too short an answer is no player; the search goes in lower case.
    closeFailWindow();
    // An id in the right place, in an answer too short to be the back-end's.
    const std::string tooShort =
        R"({"a":1,"b":2,"c":3,"scriptData":{"player":{"displayName":"Bea","id":"u2"}}})";
    // The short answer has 75 characters and a well-formed player inside, so only its length can
    // cause the refusal. The two asserts keep the samples on either side of 110, should their
    // texts be edited.
    ASSERT_LT(tooShort.size(), 110u);
    ASSERT_GE(foundPlayer("Bea", kBeaId).size(), 110u);
    backend.answerNext("findPlayers", tooShort);
    type("FindChallengerWindow", "InputChallengerNameField", "BEA");
    ui().ChallengeByName();
    engine().step(3);
    EXPECT_EQ(failMessage(), "There is no player by that name");
    EXPECT_EQ(eventsSent("findPlayers"), (std::vector<Json>{Json{{"userName", "bea"}}}));
    EXPECT_TRUE(ui().targetID.empty());

    closeFailWindow();
    backend.answerNext("findPlayers", foundPlayer("Bea", kBeaId));
    // The name field still holds "BEA" from the attempt before; just the answer is different this
    // time.
    ui().ChallengeByName();
    engine().step(3);
    EXPECT_EQ(failMessage(), "");
    EXPECT_EQ(ui().targetID, kBeaId);
    EXPECT_FALSE(shown("FindChallengerWindow"));
    EXPECT_TRUE(shown("ChallengeDifficultyBackground"));

    // The difficulty buttons set it and send the invitation.
    backend.clearSent();
    // Setting the difficulty and sending the invitation are separate calls, and the difficulty
    // must come first, because the invitation carries it.
    ui().ChallengeDifficulty(1.2f);
    EXPECT_EQ(ui().currentSearch, "hard");
    ui().ChallengeFriend();
    engine().step(3);
    const auto sent = backend.sent("createChallenge");
    ASSERT_FALSE(sent.empty());
    const Json request = Json::parse(sent.back().jsonText);
    // The request is searched as text, so the test fixes that the player's id and the quoted "1.2"
    // are in it, but not at which place. The quotes matter: the difficulty travels as a string.
    EXPECT_EQ(request.dump().find(kBeaId) != std::string::npos, true) << request.dump();
    EXPECT_NE(request.dump().find(R"("1.2")"), std::string::npos) << request.dump();
    EXPECT_EQ(failMessage(), "Challenge invite sent to BEA");
    EXPECT_FALSE(ui().challengeID.empty());
    // The menu and the network object each hold the challenge id, and they must agree.
    EXPECT_EQ(ui().network->ChallengeID(), ui().challengeID);
}

TEST_F(SocialStoreTest, ChallengeDifficultyNamesTheSearch) {
    // Only 1.0 and 1.2 have names of their own here; 1.4 and the larger 2.0 both give
    // "impossible". The call with an argument sets the network's difficulty and the one without
    // reads it back.
    const std::pair<float, const char*> cases[] = {
        {1.0f, "normal"}, {1.2f, "hard"}, {1.4f, "impossible"}, {2.0f, "impossible"}};
    logIn();
    for (const auto& [difficulty, search] : cases) {
        ui().ChallengeDifficulty(difficulty);
        EXPECT_EQ(ui().currentSearch, search) << difficulty;
        EXPECT_EQ(ui().network->Difficulty(), difficulty);
    }
}

TEST_F(SocialStoreTest, AChallengeNeedsATargetAndReportsARefusal) {
    logIn();
    ui().ChallengeFriend();
    EXPECT_EQ(failMessage(), "You need to select a friend to challenge");
    EXPECT_TRUE(backend.sent("createChallenge").empty());

    closeFailWindow();
    // A target chosen directly, without a search, is enough to send an invitation. The refusal
    // that follows must leave the challenge id empty, so that no match is tied to an invitation
    // that was not made.
    ui().SelectName("Bea", kBeaId);
    backend.answerNext("createChallenge",
                       R"({"answer":"createChallenge","error":{"usersToChallenge":"UNKNOWN"}})");
    ui().ChallengeFriend();
    engine().step(3);
    EXPECT_EQ(failMessage(), "Unable to send Bea a challenge invite");
    EXPECT_TRUE(ui().challengeID.empty());
}

TEST_F(SocialStoreTest, AnInvitationIsAcceptedOrDeclinedByItsId) {
    logIn();
    ChallengeIssuedMessage invite;
    invite.challengeId = "ch-7";
    invite.challengerName = "Bea";
    invite.message = "1";
    // The message is pushed by the back-end without a request, and the steps let the menu receive
    // it and open the window.
    backend.push(invite);
    engine().step(2);
    ASSERT_TRUE(shown("ChallengedWindow"));

    backend.clearSent();
    ui().AcceptChallenge();
    engine().step(2);
    ASSERT_EQ(backend.sent("acceptChallenge").size(), 1u);
    EXPECT_EQ(Json::parse(backend.sent("acceptChallenge")[0].jsonText)["challengeInstanceId"],
              "ch-7");
    EXPECT_EQ(failMessage(), "");

    // The second attempt is refused, yet the decline after it still sends "ch-7": neither
    // accepting nor a refusal may drop the id of the invitation.
    backend.answerNext("acceptChallenge",
                       R"({"answer":"acceptChallenge","error":{"challengeInstanceId":"EXPIRED"}})");
    ui().AcceptChallenge();
    engine().step(2);
    EXPECT_EQ(failMessage(), "Problem accepting challenge");

    ui().DeclineChallenge();
    engine().step(2);
    ASSERT_EQ(backend.sent("declineChallenge").size(), 1u);
    EXPECT_EQ(Json::parse(backend.sent("declineChallenge")[0].jsonText)["challengeInstanceId"],
              "ch-7");
}

// ---- leaderboards and local bests ---------------------------------------------------------

TEST_F(SocialStoreTest, OfflineTheWindowShowsTheStoredBestsOnly) {
    // The three keys cover three cases: a stored 12, a stored 0, which must be shown as "0", and
    // no key at all for Hard.
    open(Server::None, [](SettingsStore& s) {
        s.setInt("BestNormal", 12);
        s.setInt("BestImpossible", 0);
    });
    ui().StartOffline();
    // Read before the window opens, because with no stored value the text already in the scene has
    // to stay.
    const std::string hardBefore = textOf("MenuWindows/LocalHighscores/Results/BestHardGame/Value");
    ui().ActivateLeaderboardWindow();
    EXPECT_TRUE(shown("LocalHighscores"));
    EXPECT_FALSE(shown("LeaderboardMenu"));
    EXPECT_TRUE(shown("ReturnButton"));
    EXPECT_FALSE(shown("Buttons"));
    EXPECT_EQ(textOf("MenuWindows/LocalHighscores/Results/BestNormalGame/Value"), "12");
    EXPECT_EQ(textOf("MenuWindows/LocalHighscores/Results/BestImpossibleGame/Value"), "0");
    EXPECT_EQ(textOf("MenuWindows/LocalHighscores/Results/BestHardGame/Value"),
              hardBefore);  // absent key: left as it was
}

TEST_F(SocialStoreTest, TheSinglePlayerBoardFillsItsRowsAndThePlayersOwnLine) {
    logIn();
    // The third entry has neither rank nor score and must give blank columns. Rows beyond the data
    // show their own position and dashes instead, so the two kinds of missing value stay distinct.
    backend.answerNext(
        "leaderboardData",
        R"({"answer":"leaderboardData","data":[{"rank":1,"userName":"Bea","SINGLE_NORMAL":40},{"rank":2,"userName":"Ada","SINGLE_NORMAL":31},{"userName":"Cy"}]})");
    backend.answerNext(
        "leaderboardEntries",
        R"({"answer":"leaderboardEntries","requestId":4,"SINGLE_NORMAL":{"userId":"u1","SINGLE_NORMAL":31,"rank":2}})");
    backend.clearSent();
    ui().ActivateLeaderboardWindow();
    engine().step(3);
    EXPECT_TRUE(shown("LeaderboardMenu"));
    ASSERT_EQ(backend.sent("leaderboardData").size(), 1u);
    EXPECT_EQ(Json::parse(backend.sent("leaderboardData")[0].jsonText)["leaderboardShortCode"],
              "SINGLE_NORMAL");
    struct Expected {
        const char* rank;
        const char* name;
        const char* score;
    };
    const Expected rows[] = {{"1", "Bea", "40"}, {"2", "Ada", "31"}, {"", "Cy", ""},
                             {"4", "-", "-"},    {"5", "-", "-"},    {"10", "-", "-"}};
    // Maps the expected lines to board rows. The last one jumps to row 9, which reads "10",
    // because ranks count from 1.
    const int index[] = {0, 1, 2, 3, 4, 9};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(index[i]);
        EXPECT_EQ(rowText(boardRow(index[i]), 0), rows[i].rank);
        EXPECT_EQ(rowText(boardRow(index[i]), 1), rows[i].name);
        EXPECT_EQ(rowText(boardRow(index[i]), 2), rows[i].score);
    }
    // The player's own line comes from the second answer, leaderboardEntries. It is filled even
    // when the player is not among the rows above.
    EXPECT_EQ(textOf("MyName"), "Ada");
    EXPECT_EQ(textOf("MyScore"), "31");
    EXPECT_EQ(textOf("MyRank"), "2");
    // The tab of the board shown is the selected one.
    EXPECT_FALSE(button("NormalButton").interactable);
    EXPECT_TRUE(button("HardButton").interactable);
}

TEST_F(SocialStoreTest, TheOnlineViewShowsTheRatingBoardOfTheSelectedTab) {
    logIn();
    ui().ActivateLeaderboardWindow();
    engine().step(3);
    // Selects the Hard tab in the single player view first. Switching to multiplayer must keep
    // that choice, so the board asked for is HS_MULTI_HARD; the score inside the entry is named
    // MULTI_HARD, without the prefix.
    ui().GetHardLeaderboard();
    engine().step(3);
    backend.clearSent();
    backend.answerNext(
        "leaderboardData",
        R"({"answer":"leaderboardData","data":[{"rank":1,"userName":"Bea","MULTI_HARD":25}]})");
    // The player has no entry on that board.
    backend.answerNext("leaderboardEntries", R"({"answer":"leaderboardEntries","requestId":9})");
    ui().MultiplayerLeaderboard();
    engine().step(3);
    ASSERT_EQ(backend.sent("leaderboardData").size(), 1u);
    EXPECT_EQ(Json::parse(backend.sent("leaderboardData")[0].jsonText)["leaderboardShortCode"],
              "HS_MULTI_HARD");
    EXPECT_EQ(Json::parse(backend.sent("leaderboardEntries")[0].jsonText)["leaderboards"],
              Json::array({"HS_MULTI_HARD"}));
    EXPECT_EQ(rowText(boardRow(0), 2), "25");
    EXPECT_EQ(textOf("MyRank"), "N/A");
    EXPECT_EQ(textOf("MyScore"), "N/A");

    // A board that cannot be read says so, and the player's line is still asked for.
    closeFailWindow();
    backend.clearSent();
    backend.answerNext(
        "leaderboardData",
        R"({"answer":"leaderboardData","error":{"leaderboardShortCode":"UNKNOWN"}})");
    // The board and the player's line are two separate requests. The refusal of the first must not
    // hold back the second, which is why exactly one leaderboardEntries request is expected.
    ui().GetImpossibleLeaderboard();
    engine().step(3);
    EXPECT_EQ(failMessage(), "There was a problem retrieving the leaderboard");
    EXPECT_EQ(backend.sent("leaderboardEntries").size(), 1u);
}

// One stored best: the settings key of the wave, the key of its play time, and the board, whose
// name is both the event key and the name of the attribute that carries the wave.
struct PendingCase {
    const char* key;
    const char* timer;
    const char* board;
    int wave;
    float seconds;
    bool uploaded;
};

// The limit is strict, so 179 s passes and exactly 178.75 s does not. A best of wave 0 is not sent
// even with 500 s on the clock, since there is no result to report.
TEST_F(SocialStoreTest, LoginUploadsBelievablePendingBestsAndClearsThemAll) {
    // Wave 10 needs more than 178.75 s of play.
    const PendingCase cases[] = {
        {"Normal", "NormalTimer", "SINGLE_NORMAL", 10, 179.0f, true},
        {"Hard", "HardTimer", "SINGLE_HARD", 10, 178.75f, false},
        {"Impossible", "ImpossibleTimer", "SINGLE_IMPOSSIBLE", 0, 500.0f, false},
    };
    logIn([&](SettingsStore& s) {
        // The values are written before the login, because the upload is part of it; setting them
        // afterwards would test nothing.
        for (const PendingCase& c : cases) {
            s.setInt(c.key, c.wave);
            s.setFloat(c.timer, c.seconds);
        }
    });
    SettingsStore& store = runtime->settings();
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(c.board);
        const auto sent = eventsSent(c.board);
        if (c.uploaded) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0][c.board], c.wave);
            // The back-end checks the time too, so it goes with the wave.
            EXPECT_FLOAT_EQ(sent[0]["time"].get<float>(), c.seconds);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        // Both values are cleared whether or not the best was sent. A rejected best would
        // otherwise be tried again at each login.
        EXPECT_EQ(store.getInt(c.key), 0);
        EXPECT_EQ(store.getFloat(c.timer), 0.0f);
    }
}

TEST_F(SocialStoreTest, AMatchLeftUnrecordedIsUploadedAsALossAtLogin) {
    // Rating -> the change sent for the loss: a rating never falls below 0.
    const std::pair<int, int> cases[] = {{3, -3}, {5, -5}, {6, -5}, {0, 0}};
    for (const auto& [rating, change] : cases) {
        SCOPED_TRACE(rating);
        // Each rating needs a login of its own, so the fixture is taken down by hand and the
        // back-end replaced before the next pass. gtest calls TearDown once more at the end, so it
        // must bear being run repeatedly.
        TearDown();
        backend = FakeBackend();
        // The loss is 5 points or the whole rating, whichever is less: 3 gives -3, 6 gives -5.
        // With a rating of 0 the change is 0 and the event is still sent. The answer has no
        // Impossible entry, and that rating must then read 0.
        backend.answerNext(
            "leaderboardEntries",
            fmt::format(
                R"({{"answer":"leaderboardEntries","requestId":4,"HS_MULTI_NORMAL":{{"userId":"u1","MULTI_NORMAL":{},"rank":3}},"HS_MULTI_HARD":{{"userId":"u1","MULTI_HARD":40,"rank":1}}}})",
                rating));
        // The value 2 marks a match that was started but not recorded. The login uploads it and
        // sets 1, after which it is not sent again.
        logIn([](SettingsStore& s) { s.setInt("matchRecorded", 2); });
        EXPECT_EQ(ui().network->MyNormalRating(), rating);
        EXPECT_EQ(ui().network->MyHardRating(), 40);
        EXPECT_EQ(ui().network->MyImpossibleRating(), 0);
        // A fresh start plays Normal, so the loss goes on the Normal board.
        EXPECT_EQ(eventsSent("HS_MULTI_NORMAL"),
                  (std::vector<Json>{Json{{"MULTI_NORMAL", change}}}));
        EXPECT_TRUE(eventsSent("HS_MULTI_HARD").empty());
        EXPECT_EQ(runtime->settings().getInt("matchRecorded"), 1);
    }
}

TEST_F(SocialStoreTest, RatingsReadAtLoginAreStillThereInTheMatchScene) {
    backend.answerNext(
        "leaderboardEntries",
        R"({"answer":"leaderboardEntries","HS_MULTI_NORMAL":{"userId":"u1","MULTI_NORMAL":12,"rank":3},"HS_MULTI_HARD":{"userId":"u1","MULTI_HARD":40,"rank":1},"HS_MULTI_IMPOSSIBLE":{"userId":"u1","MULTI_IMPOSSIBLE":7,"rank":9}})");
    logIn();
    ASSERT_EQ(run("scene GameScene"), (Json{{"ok", true}}));
    // Looked up by name in the new scene and not through the menu, since the start menu is left
    // behind while the network object has to come along with its ratings.
    GameObject* manager = engine().find("NetworkManager");
    ASSERT_NE(manager, nullptr);
    const NetworkScript& network = *manager->getComponent<NetworkScript>();
    EXPECT_EQ(network.MyNormalRating(), 12);
    EXPECT_EQ(network.MyHardRating(), 40);
    EXPECT_EQ(network.MyImpossibleRating(), 7);
}

// A win is worth 5 points whatever the rating. A loss takes 5, or what is left of a smaller
// rating, so 3 gives -3 and 0 gives 0.
struct ResultCase {
    float difficulty;
    bool won;
    int rating;  // the player's rating on that difficulty's board
    const char* board;
    const char* attribute;
    int change;
};

TEST_F(SocialStoreTest, AnOnlineResultGoesUpOnceOnTheBoardOfItsDifficulty) {
    const ResultCase cases[] = {
        {1.0f, true, 0, "HS_MULTI_NORMAL", "MULTI_NORMAL", 5},
        {1.2f, true, 30, "HS_MULTI_HARD", "MULTI_HARD", 5},
        {1.4f, false, 3, "HS_MULTI_IMPOSSIBLE", "MULTI_IMPOSSIBLE", -3},
        {1.0f, false, 5, "HS_MULTI_NORMAL", "MULTI_NORMAL", -5},
        {1.2f, false, 6, "HS_MULTI_HARD", "MULTI_HARD", -5},
        {1.4f, false, 0, "HS_MULTI_IMPOSSIBLE", "MULTI_IMPOSSIBLE", 0},
        // Any other difficulty plays on the Impossible board.
        {2.0f, true, 9, "HS_MULTI_IMPOSSIBLE", "MULTI_IMPOSSIBLE", 5},
    };
    logIn();
    NetworkScript& network = *ui().network;
    SettingsStore& store = runtime->settings();
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(fmt::format("{} {} {}", c.difficulty, c.won, c.rating));
        backend.clearSent();
        network.Difficulty(c.difficulty);
        // All three ratings get the same value, so the case need not say which one the difficulty
        // reads; the board and attribute in the event show which was used.
        network.MyNormalRating(c.rating);
        network.MyHardRating(c.rating);
        network.MyImpossibleRating(c.rating);
        // Set back to 2 in each pass, because recording the result leaves 1 and the next case
        // would then send nothing.
        store.setInt("matchRecorded", 2);
        network.SaveMultiplayerScore(c.won);
        // The second call reports the opposite result on purpose. Were it not ignored, a second
        // event would follow, and the comparison with a single event would fail.
        network.SaveMultiplayerScore(!c.won);  // the same match again: already recorded
        engine().step(2);
        EXPECT_EQ(eventsSent(c.board), (std::vector<Json>{Json{{c.attribute, c.change}}}));
        EXPECT_EQ(store.getInt("matchRecorded"), 1);
        // The local rating waits for the next login.
        EXPECT_EQ(network.MyNormalRating(), c.rating);
    }
    // No match started (absent key reads 0): nothing to record.
    backend.clearSent();
    store.setInt("matchRecorded", 0);
    network.SaveMultiplayerScore(true);
    for (const char* board : {"HS_MULTI_NORMAL", "HS_MULTI_HARD", "HS_MULTI_IMPOSSIBLE"})
        EXPECT_TRUE(eventsSent(board).empty()) << board;
}

TEST_F(SocialStoreTest, AWaveIsBelievableOnlyAfterItsLeastGameTime) {
    struct Case {
        float seconds;
        int wave;
        bool believable;
    };
    // The cases sit close to the limits, which do not count as enough: for wave 1, 10 s fails and
    // 10.01 s passes. Wave 0 needs more than 0 s.
    const Case cases[] = {{0.0f, 0, false},     {100.0f, 0, true}, {10.0f, 1, false},
                          {10.01f, 1, true},    {50.5f, 4, false}, {50.6f, 4, true},
                          {178.75f, 10, false}, {179.0f, 10, true}};
    // The menu is opened without a login, as the check works on its two arguments alone.
    open();
    const NetworkScript& network = *ui().network;
    for (const Case& c : cases)
        EXPECT_EQ(network.GameTimeChecksOut(c.seconds, c.wave), c.believable)
            << c.seconds << " s, wave " << c.wave;
}

TEST_F(SocialStoreTest, ARecordedMatchIsNotUploadedAgain) {
    // With 1 stored the last match has already been sent, so the login must leave the three rating
    // boards alone.
    logIn([](SettingsStore& s) { s.setInt("matchRecorded", 1); });
    for (const char* board : {"HS_MULTI_NORMAL", "HS_MULTI_HARD", "HS_MULTI_IMPOSSIBLE"})
        EXPECT_TRUE(eventsSent(board).empty()) << board;
}

// ---- the team store -----------------------------------------------------------------------

struct StoreRow {
    const char* entry;
    const char* key;
};
// The order is shared with BalanceCase::buyable, and the store test uses one index for both. A
// team added or moved here has to be moved there too.
constexpr StoreRow kStoreRows[] = {{"Orcs", "OrcOwned"},
                                   {"Nature", "NatureOwned"},
                                   {"Undead", "UndeadOwned"},
                                   {"Prophet", "ProphetOwned"},
                                   {"Random", "RandomOwned"}};

struct BalanceCase {
    int64_t diamonds;
    bool buyable[5];  // Orcs, Nature, Undead, Prophet, Random
};

TEST_F(SocialStoreTest, TheStoreRowsFollowTheBalanceAndOwnership) {
    const BalanceCase cases[] = {
        {999, {false, false, false, false, false}},
        {1000, {true, false, false, false, false}},
        {2999, {true, true, false, false, false}},
        {5000, {true, true, true, true, true}},
    };
    // Nature is owned: it reads "Owned" and stays disabled whatever the balance.
    logIn(nullptr, 0);
    // Ownership is set in the account and in the local settings, so both sources agree whichever
    // of them the store goes by.
    backend.account("ada")->goods["nature"] = 1;
    runtime->settings().setInt("NatureOwned", 1);
    ui().ActivateStoreWindow();
    ui().ActivateStoreTeamWindow();
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.diamonds);
        // The balance is changed behind the menu's back, so UpdateCurrency must fetch it and the
        // steps let the answer arrive before the rows are read.
        backend.account("ada")->diamonds = c.diamonds;
        ui().UpdateCurrency();
        engine().step(2);
        EXPECT_EQ(textOf("CurrencyAmount"), fmt::format("{}", c.diamonds));
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(kStoreRows[i].entry);
            const std::string entry =
                std::string("MenuWindows/StoreMenu/BuyTeamBtns/") + kStoreRows[i].entry;
            // Index 1 is Nature. Its entry in the table is not used, so the `true` at 2999 and
            // 5000 does not matter: an owned team is not for sale at any balance.
            const bool owned = i == 1;
            EXPECT_EQ(button(entry + "/BuyBtn").interactable, owned ? false : c.buyable[i]);
            EXPECT_EQ(textOf(entry + "/BuyBtn/Label"), owned ? "Owned" : "BUY");
            EXPECT_EQ(shown(entry + "/Lock"), !owned);
            EXPECT_EQ(shown(entry + "/Unlocked"), owned);
        }
    }
}

TEST_F(SocialStoreTest, ABuyButtonBuysTheTeamWhenTheDiamondsSuffice) {
    logIn(nullptr, 999);
    ui().ActivateStoreWindow();
    engine().step(2);
    StoreManager& store = *window("StoreMenu").getComponent<StoreManager>();
    // Calls the operation by its path in the scene, so it runs even while the button itself is
    // disabled for lack of diamonds.
    const std::string buy =
        fmt::format("call {}/MenuWindows/StoreMenu.StoreManager.BuyOrcTeam", kMenu);

    // Too few diamonds: the account refuses and nothing changes here.
    ASSERT_EQ(run(buy), (Json{{"ok", true}}));
    // The request does go out with 999 diamonds, one short of the price. The decision is the
    // back-end's, and the menu may record the team as owned only after a good answer.
    engine().step(3);
    EXPECT_EQ(backend.sent("buyVirtualGood").size(), 1u);
    EXPECT_EQ(runtime->settings().getInt("OrcOwned"), 0);
    EXPECT_EQ(backend.account("ada")->diamonds, 999);
    EXPECT_EQ(textOf("MenuWindows/StoreMenu/BuyTeamBtns/Orcs/BuyBtn/Label"), "BUY");

    backend.account("ada")->diamonds = 1500;
    ASSERT_EQ(run(buy), (Json{{"ok", true}}));
    engine().step(3);
    // 1500 less the price of 1000 leaves 500. The local key, the account's goods, the store's own
    // balance and the text on screen must all follow from the one answer.
    EXPECT_EQ(runtime->settings().getInt("OrcOwned"), 1);
    EXPECT_EQ(backend.account("ada")->goods["orc"], 1);
    EXPECT_EQ(store.diamond, 500);
    EXPECT_EQ(textOf("CurrencyAmount"), "500");
    EXPECT_EQ(textOf("MenuWindows/StoreMenu/BuyTeamBtns/Orcs/BuyBtn/Label"), "Owned");
    EXPECT_FALSE(button("MenuWindows/StoreMenu/BuyTeamBtns/Orcs/BuyBtn").interactable);
    const Json request = Json::parse(backend.sent("buyVirtualGood").back().jsonText);
    EXPECT_EQ(request["shortCode"], "orc");
    EXPECT_EQ(request["quantity"], 1);
    EXPECT_EQ(request["currencyShortCode"], "diamonds");
}

TEST_F(SocialStoreTest, EachBuyButtonAsksForItsOwnGood) {
    const std::pair<const char*, const char*> cases[] = {{"BuyOrcTeam", "orc"},
                                                         {"BuyNatureTeam", "nature"},
                                                         {"BuyUndeadTeam", "undead"},
                                                         {"BuyProphetTeam", "prophet"},
                                                         {"BuyRandomTeam", "randomteam"}};
    // Enough diamonds for all five teams, so no purchase can fail for want of money and spoil the
    // check of its code.
    logIn(nullptr, 20000);
    for (const auto& [op, good] : cases) {
        ASSERT_EQ(run(fmt::format("call {}/MenuWindows/StoreMenu.StoreManager.{}", kMenu, op)),
                  (Json{{"ok", true}}));
        engine().step(3);
        EXPECT_EQ(Json::parse(backend.sent("buyVirtualGood").back().jsonText)["shortCode"], good);
    }
    for (const StoreRow& row : kStoreRows)
        EXPECT_EQ(runtime->settings().getInt(row.key), 1) << row.key;
    // The five prices add up to 16000, which leaves 4000; a team charged twice or at another
    // team's price would change the sum.
    EXPECT_EQ(backend.account("ada")->diamonds, 20000 - 16000);
}

TEST_F(SocialStoreTest, OfflineTheStoreRefusesAndBuysNothing) {
    // The account could pay and the server can be reached, so the refusals can only come from
    // having chosen to play offline.
    backend.addAccount("ada", "secret", "Ada").diamonds = 5000;
    open(Server::Reachable);
    ui().StartOffline();
    ui().ActivateStoreWindow();
    EXPECT_EQ(failMessage(), "Not available offline");
    EXPECT_FALSE(shown("StoreMenu"));
    closeFailWindow();
    // The purchase is called directly although the store window did not open, which shows that it
    // checks for offline play itself. The fail window was closed before, so the message read next
    // is a new one.
    ASSERT_EQ(run(fmt::format("call {}/MenuWindows/StoreMenu.StoreManager.BuyOrcTeam", kMenu)),
              (Json{{"ok", true}}));
    engine().step(2);
    EXPECT_EQ(failMessage(), "Not available offline");
    EXPECT_TRUE(backend.sent("buyVirtualGood").empty());
    EXPECT_EQ(runtime->settings().getInt("OrcOwned"), 0);
}

}  // namespace
}  // namespace kw::test
