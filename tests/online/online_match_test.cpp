// Two games play each other through a real server: accounts, matchmaking and challenges, the
// ready handshake, the lane state, mercenaries, chat, and the end of a match with its ratings.
#include "two_games_fixture.h"

#include <map>

#include "match/resource_handler.h"
#include "match/send_list.h"
#include "platform/backend/relay_session_component.h"
#include "platform/backend/ws_relay_session.h"
#include "platform/ui/scroll_view.h"
#include "tests/server/test_client.h"
#include "units/base_behaviour.h"

namespace kw::test {
namespace {

// The game's own relay session, counting the packets it is handed by op code.
class CountingSession : public RelaySession {
public:
    // Counts into a map of the test, since the test can no longer reach the session itself once
    // the game owns it.
    explicit CountingSession(std::map<int, int>& received) : received_(received) {}
    void configure(const RelayConnectionRecord& record, RelayCallbacks callbacks) override {
        // The game's callback is moved out before the member is replaced. The new callback calls
        // this saved copy; if it called callbacks.packet instead, it would be calling itself.
        auto packet = std::move(callbacks.packet);
        callbacks.packet = [this, packet](const RelayPacket& p) {
            // Counted before the game sees the packet, so packets that the game goes on to ignore
            // are in the count as well.
            ++received_[p.opCode];
            // Calling an empty std::function throws, so a record without a packet callback is
            // counted and not passed on.
            if (packet)
                packet(p);
        };
        real_.configure(record, std::move(callbacks));
    }
    // From here on the calls go through unchanged, so the match runs over the real relay
    // connection as it would without the counter.
    void connect() override { real_.connect(); }
    void send(int opCode, DeliveryIntent intent, const RelayRecord& data,
              const std::vector<int>& targets) override {
        real_.send(opCode, intent, data, targets);
    }
    void disconnect() override { real_.disconnect(); }
    void poll() override { real_.poll(); }
    int peerId() const override { return real_.peerId(); }

private:
    WsRelaySession real_;
    std::map<int, int>& received_;
};

constexpr const char* kEndScreen = "/Main UI/GameOverScreen";
constexpr const char* kChat = "/Main UI/ChatPanel";

class OnlineMatchTest : public TwoGamesTest {
protected:
    // The rating boards as the server holds them, read by a client of the test's own.
    std::map<std::string, int64_t> ratings(const std::string& board) {
        // Each call opens its own connection and reads the board afresh, which makes the function
        // fit for use inside until().
        JsonClient observer(server_->port());
        // From the second call in a test the name is already taken. The answer is not looked at,
        // because the authenticate that follows works for a new account and an old one alike.
        observer.call("register", Json{{"userName", "observer"}, {"password", "pw"}});
        observer.call("authenticate", Json{{"userName", "observer"}, {"password", "pw"}});
        Json answer = observer.call("leaderboardData",
                                    Json{{"leaderboardShortCode", board}, {"entryCount", 10}});
        std::map<std::string, int64_t> out;
        const std::string attribute = board.substr(3);  // "HS_MULTI_NORMAL" -> "MULTI_NORMAL"
        // The score stands in each row under the attribute's name and not under a fixed key. The
        // observer has played nothing, so the tests can wait for exactly two rows.
        for (const Json& row : answer["data"])
            out[row["userName"].get<std::string>()] = row[attribute].get<int64_t>();
        return out;
    }
    // The online board of a difficulty tab in the game's leaderboard window, name to score.
    std::map<std::string, std::string> boardShown(Game& g, const std::string& tab) {
        // The window is reached by taps like a player's, so the game has to be in the main menu
        // first. That is why leaveEndScreen() goes before this in the tests.
        g.tap(std::string(kMenu) + "/Buttons/LeaderboardButton");
        g.tap(std::string(kWindows) + "/LeaderboardMenu/" + tab);
        g.tap(std::string(kWindows) + "/LeaderboardMenu/OnlineButton");
        std::map<std::string, std::string> shown;
        // The rows are filled when the server's answer arrives, so they are read again and again
        // until both players are in. The result of until() is not checked: after a timeout the
        // caller's comparison fails and prints what was there.
        until([&] {
            // Starts each attempt from nothing, so that names read from an older state of the list
            // do not remain.
            shown.clear();
            ScrollView* view = g.menu() ? g.menu()->leaderboard.get() : nullptr;
            // The rows hang below the first child of the scroll view. Menu, view and list can be
            // absent while the window is being built, and that counts as "not yet" and not as an
            // error.
            GameObject* list =
                view && view->gameObject().childCount() > 0 ? view->gameObject().child(0) : nullptr;
            if (!list)
                return false;
            GameObject& rows = *list;
            for (int r = 0; r < rows.childCount(); ++r) {
                GameObject& row = *rows.child(r);
                // A row needs at least three children: the name is read from child 1 and the score
                // from child 2.
                if (row.childCount() < 3)
                    continue;
                const std::string name = row.child(1)->getComponent<Text>()->text;
                // An empty name or "-" marks a row without a player. Counting it would end the
                // wait before both players are there.
                if (!name.empty() && name != "-")
                    shown[name] = row.child(2)->getComponent<Text>()->text;
            }
            return shown.size() >= 2;
        });
        return shown;
    }
    // To be called before a match is found: the counting is hooked in by configure(), which runs
    // when the session gets its connection data.
    void installCounter(Game& g, std::map<int, int>& received) {
        g.network()->relaySession->useSession(std::make_unique<CountingSession>(received));
    }
    // Back from an end screen to the main menu, logged in still.
    void leaveEndScreen(Game& g) {
        g.tap(std::string(kEndScreen) + "/MainMenuBtn");
        // Changing the scene takes time, and until then there is no menu to ask. g.menu() is
        // therefore tested before the buttons.
        ASSERT_TRUE(until([&] { return g.menu() && g.shown(std::string(kMenu) + "/Buttons"); }))
            << g.name();
    }
    // `from` challenges `to` by name at Normal from the online menu; `to` accepts the window
    // that opens; both reach their match scene.
    void challengeAndAccept(Game& from, Game& to) {
        from.tap(std::string(kMenu) + "/Buttons/PlayButton");
        from.tap(std::string(kWindows) + "/PlayGameMenu/MultiplayerButton");
        from.tap(std::string(kWindows) + "/MultiplayerMenu/ChallengePlayerButton");
        // The game is named after its player, so to.name() is also the account name to search for.
        from.type(std::string(kWindows) + "/FindChallengerWindow/InputChallengerNameField",
                  to.name());
        from.tap(std::string(kWindows) + "/FindChallengerWindow/FindPlayerButton");
        const std::string normal =
            std::string(kWindows) + "/ChallengeDifficultyBackground/ChallengeNormal";
        // The choice of difficulty opens once the server has found the name. If it does not, the
        // message in the fail window is printed as the reason.
        ASSERT_TRUE(until([&] { return from.shown(normal); })) << from.failMessage();
        from.tap(normal);
        ASSERT_TRUE(until([&] {
            // This message comes with the server's answer, so waiting for it separates an
            // invitation that was not sent from one that did not arrive.
            return from.failMessage() == "Challenge invite sent to " + to.name();
        })) << from.failMessage();
        const std::string window = std::string(kWindows) + "/ChallengedWindow";
        ASSERT_TRUE(until([&] { return to.shown(window); }));
        EXPECT_EQ(to.text(window + "/ChallengedText"),
                  from.name() + " has challenged you to a Normal match!");
        // Returns straight after the tap. The wait for the match itself is in playUntilBuilding(),
        // which the test calls next.
        to.tap(window + "/AcceptButton");
    }
    // The in-match menu's surrender, confirmed.
    void surrender(Game& g) {
        g.tap("/Main UI/ResourcePanel/SettingsButton");
        g.tap("/Main UI/MultiplayerInGameMenu/InGameMultiplayerMainMenu/Surrender");
        g.tap("/Main UI/ConfirmWindowMultiPlayer/Yes");
    }
};

TEST_F(OnlineMatchTest, AMatchmadeMatchFromLoginToVictoryAndDefeat) {
    Game& a = newGame("alba");
    Game& b = newGame("brann");
    registerAndLogIn(a);
    registerAndLogIn(b);
    // A std::map yields 0 for an op code it has not seen, so the counts can be read without asking
    // first whether a packet came.
    std::map<int, int> toA, toB;
    // After the login and before the search, so that the match about to be found is configured
    // through the counters.
    installCounter(a, toA);
    installCounter(b, toB);

    searchMatch(a, "NormalMatchButton");
    searchMatch(b, "NormalMatchButton");
    // The two games learn of the match independently, and the seats can be compared once both have
    // it.
    ASSERT_TRUE(until([&] { return a.network()->sessionStarted && b.network()->sessionStarted; }));
    EXPECT_EQ(a.network()->opponentName, "brann");
    EXPECT_EQ(b.network()->opponentName, "alba");
    EXPECT_NE(a.network()->myPeerID, b.network()->myPeerID);
    // With the check above it this shows that the two sides agree: each side's own seat is
    // different, and the one alba plays against is the one brann sits in.
    EXPECT_EQ(a.network()->opponentPeerID, b.network()->myPeerID);
    playUntilBuilding(a, b);
    for (Game* g : {&a, &b}) {
        EXPECT_TRUE(g->network()->multiplayer);
        EXPECT_EQ(g->settings().getInt("matchRecorded"), 2) << "started, not yet recorded";
        EXPECT_EQ(g->flow()->Difficulty(), 1.0f);
        // Each panel has to show the other player's name, so the expected value swaps with the
        // game.
        EXPECT_EQ(g->text("/Main UI/MultiplayerInfo/PlayerName"), g == &a ? "brann" : "alba");
    }

    // Lane state, four times a second each way.
    const int beforeA = toA[kOpLaneState], beforeB = toB[kOpLaneState];
    // 10 seconds at four packets a second make 40. The packets before this are subtracted, and the
    // tolerance of 3 is for packets still on their way at either end.
    seconds(10);
    EXPECT_NEAR(toA[kOpLaneState] - beforeA, 40, 3);
    EXPECT_NEAR(toB[kOpLaneState] - beforeB, 40, 3);
    auto& ledgerA = *a.object("/Main UI/ResourcePanel").getComponent<ResourceHandler>();
    // Adds the difference to 1234, whatever the ledger holds. The figure can reach brann's panel
    // only by way of alba's lane state through the relay.
    ledgerA.AddNetworth(1234 - ledgerA.Networth());
    ASSERT_TRUE(until([&] { return b.panel("NetworthCount") == "1234"; }));
    EXPECT_EQ(b.panel("TeamText"), "Human");
    // The expected text is built as the sender builds it: the hit points cut to a whole number,
    // the maximum as it stands.
    EXPECT_EQ(
        b.panel("KingHPText"),
        fmt::format("{}/{}",
                    static_cast<int>(a.object("King").getComponent<BaseBehaviour>()->hitpoint),
                    a.object("King").getComponent<BaseBehaviour>()->maxHitPoint));

    // A mercenary bought by alba joins brann's next wave.
    a.run("swipe right");
    seconds(2);
    // Enough wood for the card, so that the tap is a purchase and is not refused.
    ledgerA.AddWood(1000);
    // Card 0, entry 0 of sendList and entry 0 of multiplayerSends belong to the same kind. Its
    // name is kept to recognise the mercenary among brann's minions later.
    const std::string firstKind =
        a.object("/Main UI/SendOverlay").getComponent<SendList>()->sendList[0]->name();
    a.tap("/Main UI/SendOverlay/SendPanel/Cards/0/Image");
    EXPECT_EQ(a.object("/Main UI/SendOverlay").getComponent<SendList>()->multiplayerSends[0], 1);

    // Chat from alba's multiplayer screen.
    a.run("swipe left");
    // The first swipe left undoes the earlier swipe right, and this second one goes on to the
    // multiplayer screen with the chat button.
    a.run("swipe left");
    seconds(2);
    ASSERT_TRUE(a.shown(std::string(kChat) + "/ChatButtonHolder/ChatButton"));
    a.tap(std::string(kChat) + "/ChatButtonHolder/ChatButton");
    a.type(std::string(kChat) + "/ChatWindow/MessageInput", "good luck");
    a.tap(std::string(kChat) + "/ChatWindow/SendButton");
    // The line is looked for in brann's log, so it has to pass from alba's input field through the
    // relay to the other game.
    ASSERT_TRUE(until([&] {
        return b.text(std::string(kChat) + "/ChatWindow/ChatLog").find("good luck") !=
               std::string::npos;
    }));
    const std::string logB = b.text(std::string(kChat) + "/ChatWindow/ChatLog");
    EXPECT_NE(logB.find("alba"), std::string::npos) << logB;
    // Brann's chat window is closed, and that is when a received line is also announced in the
    // message line.
    EXPECT_EQ(b.text("/Main UI/MessageLine/MainText"), "alba just sent you a message");
    const std::string logA = a.text(std::string(kChat) + "/ChatWindow/ChatLog");
    // The first and the last occurrence are at the same place when the text appears once. They
    // would agree for a missing text too, which is why the check for the "Me" line follows.
    EXPECT_EQ(logA.find("good luck"), logA.rfind("good luck")) << "the sender logs it once";
    EXPECT_NE(logA.find("<b><color=black>Me</color></b>"), std::string::npos) << logA;
    // The counter sits in front of the game, so an echo that the game would have dropped would be
    // counted here all the same.
    EXPECT_EQ(toA[kOpChat], 0) << "the relay does not echo the sender's own line";

    // Brann's King falls in the first wave. Both build phases are cut short, as if their
    // countdowns had run out: the test has seen them run.
    b.object("King").getComponent<BaseBehaviour>()->hitpoint = 20;
    // The shortened time lets the phase run out by itself within a tenth of a second, so the wave
    // starts by the game's normal way.
    a.flow()->BuildingTime(0.1f);
    b.flow()->BuildingTime(0.1f);
    ASSERT_TRUE(until([&] { return a.flow()->waveActive && b.flow()->waveActive; }));
    ASSERT_TRUE(until(
        [&] {
            // Looks through brann's engine, not alba's, for a minion with the name of the kind
            // that was bought. This has to be seen before the King falls, since the end of the
            // match stops the game.
            for (GameObject* m : b.engine().findAllWithTag("Minion"))
                if (m->name() == firstKind)
                    return true;
            return false;
        },
        30))
        << "the mercenary never reached brann's lane";
    // The long limit of 90 covers the minions' way to the King. Brann's game sees its King fall
    // and reports it, and alba's victory follows from that packet.
    ASSERT_TRUE(until([&] { return a.shown(kEndScreen) && b.shown(kEndScreen); }, 90));
    EXPECT_EQ(a.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Victory!");
    EXPECT_EQ(b.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Defeat");
    EXPECT_EQ(a.text(std::string(kEndScreen) + "/StatsBoard/StatsOpponentName/WinOpponent"),
              "brann");
    for (Game* g : {&a, &b}) {
        EXPECT_TRUE(g->network()->matchFinished);
        // Down from the 2 seen at the start of the match, so the next login finds nothing left to
        // record.
        EXPECT_EQ(g->settings().getInt("matchRecorded"), 1);
        EXPECT_EQ(g->engine().clock().timeScale, 0.0f);
    }
    EXPECT_TRUE(
        a.object(std::string(kEndScreen) + "/ContinueBtn").getComponent<Button>()->interactable);
    EXPECT_FALSE(
        b.object(std::string(kEndScreen) + "/ContinueBtn").getComponent<Button>()->interactable);

    // The server moved the ratings once: the winner up by 5, the loser not below 0.
    ASSERT_TRUE(until([&] { return ratings("HS_MULTI_NORMAL").size() == 2; }));
    // Both started without a rating. The winner gets 0 + 5, and the loser stays at 0 because a
    // loss does not go below it.
    EXPECT_EQ(ratings("HS_MULTI_NORMAL"),
              (std::map<std::string, int64_t>{{"alba", 5}, {"brann", 0}}));
    // The leaderboard belongs to the main menu, so both games leave the match before it is opened.
    leaveEndScreen(a);
    leaveEndScreen(b);
    for (Game* g : {&a, &b})
        EXPECT_EQ(boardShown(*g, "NormalButton"),
                  (std::map<std::string, std::string>{{"alba", "5"}, {"brann", "0"}}))
            << g->name();
}

TEST_F(OnlineMatchTest, ChallengesByNameEndedBySurrenderMoveTheRatingsBothWays) {
    Game& a = newGame("alba");
    Game& b = newGame("brann");
    registerAndLogIn(a);
    registerAndLogIn(b);

    // Brann surrenders the first challenge: alba wins.
    challengeAndAccept(a, b);
    playUntilBuilding(a, b);
    EXPECT_EQ(a.network()->opponentName, "brann");
    // The invitation's id reaches both sides, and it is what lets the matchmaking pair these two
    // with each other.
    EXPECT_EQ(a.network()->ChallengeID(), b.network()->ChallengeID());
    surrender(b);
    ASSERT_TRUE(until([&] { return a.shown(kEndScreen) && b.shown(kEndScreen); }));
    EXPECT_EQ(a.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Victory!");
    EXPECT_EQ(b.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Defeat");
    EXPECT_LE(b.flow()->gameTime, 30.0f);
    // The board is empty before this first result, so two rows mean that both players have been
    // entered.
    ASSERT_TRUE(until([&] { return ratings("HS_MULTI_NORMAL").size() == 2; }));
    EXPECT_EQ(ratings("HS_MULTI_NORMAL"),
              (std::map<std::string, int64_t>{{"alba", 5}, {"brann", 0}}));
    leaveEndScreen(a);
    leaveEndScreen(b);

    // The other way round: alba falls back by 5, brann gains 5.
    challengeAndAccept(b, a);
    playUntilBuilding(b, a);
    surrender(a);
    ASSERT_TRUE(until([&] { return a.shown(kEndScreen) && b.shown(kEndScreen); }));
    EXPECT_EQ(b.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Victory!");
    EXPECT_EQ(a.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Defeat");
    // Counting rows would not do here, as there are already two from the first match and the wait
    // would end at once on old figures. It waits for brann's new value, and at() finds his row
    // because of that first match.
    ASSERT_TRUE(until([&] { return ratings("HS_MULTI_NORMAL").at("brann") == 5; }));
    // The first match left alba at 5 and brann at 0. The loss takes alba to 5 - 5 = 0, and the win
    // takes brann to 0 + 5 = 5.
    EXPECT_EQ(ratings("HS_MULTI_NORMAL"),
              (std::map<std::string, int64_t>{{"alba", 0}, {"brann", 5}}));
    leaveEndScreen(a);
    leaveEndScreen(b);
    for (Game* g : {&a, &b})
        EXPECT_EQ(boardShown(*g, "NormalButton"),
                  (std::map<std::string, std::string>{{"alba", "0"}, {"brann", "5"}}))
            << g->name();
}

TEST_F(OnlineMatchTest, APlayerWhoLeavesMidMatchLosesAndTheOtherWins) {
    Game& a = newGame("alba");
    Game& b = newGame("brann");
    registerAndLogIn(a);
    registerAndLogIn(b);
    searchMatch(a, "NormalMatchButton");
    searchMatch(b, "NormalMatchButton");
    playUntilBuilding(a, b);
    const std::filesystem::path brannSettings = b.settingsFile();
    seconds(3);
    // Brann's game is gone after this, so `b` may not be used any more. No surrender and no "Dead"
    // is sent, and alba's game learns of it from the relay as a departure.
    close(b);  // the program is closed mid-match
    ASSERT_TRUE(until([&] { return a.shown(kEndScreen); }));
    EXPECT_EQ(a.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Victory!");
    ASSERT_TRUE(until([&] { return ratings("HS_MULTI_NORMAL").size() == 2; }));
    // Brann's row is there before he has logged in again, so it does not depend on a report from
    // his next start.
    EXPECT_EQ(ratings("HS_MULTI_NORMAL"),
              (std::map<std::string, int64_t>{{"alba", 5}, {"brann", 0}}));

    // Brann's next start finds the match unrecorded and records it as lost at login.
    Game& again = newGame("brann");
    // A new game under the same name finds the settings of the closed one. The 2 says that a match
    // was started and has no result.
    EXPECT_EQ(again.settings().getInt("matchRecorded"), 2);
    openMenu(again);
    logIn(again);
    // Logging in is what settles the open match, and the mark goes from 2 to 1 as after a match
    // that was played to its end.
    ASSERT_TRUE(until([&] { return again.settings().getInt("matchRecorded") == 1; }));
    // Brann was already entered with 0, and a loss does not take a rating below that.
    EXPECT_EQ(ratings("HS_MULTI_NORMAL").at("brann"), 0);
}

TEST_F(OnlineMatchTest, DiamondsEarnedAloneBuyATeamThatMatchSetupThenOffers) {
    Game& a = newGame("alba");
    registerAndLogIn(a);
    // Earlier play left the account 15 diamonds short of the Orcs.
    {
        // Writes to the server's own database directly, in a block of its own so that this storage
        // is closed again before the game goes on.
        auto storage = server::openStorage(config_.database);
        const auto account = storage->accountByName("alba");
        ASSERT_TRUE(account);
        // 985 now and 15 from the match make the 1000 that the Orcs cost. With a single diamond
        // less the buy button further down would stay locked.
        storage->atomically(
            [&] { storage->creditDiamonds(account->userId, 985, server::systemClockMs()); });
    }
    // A single-player match on Impossible that the King loses in wave 10, played long enough
    // after the last credit for the server to believe what it earned.
    serverTimePasses(std::chrono::hours(2));
    a.tap(std::string(kMenu) + "/Buttons/PlayButton");
    a.tap(std::string(kWindows) + "/PlayGameMenu/SinglePlayerButton");
    const std::string setup = "/Main UI/StartGameMenu";
    ASSERT_TRUE(until([&] { return a.inMatchScene() && a.shown(setup + "/DifficultyChooser"); }));
    // Checked before the purchase as well as after it, so that the later check shows a change and
    // not a team that was open from the start.
    EXPECT_FALSE(a.object(setup + "/TeamChooser/Orcs").getComponent<Button>()->interactable);
    a.tap(setup + "/DifficultyChooser/Impossible");
    a.tap(setup + "/TeamChooser/Humans");
    // Sets the counter to 9 so that the premature start below brings on wave 10. Playing the nine
    // waves before it would take far longer.
    a.flow()->WaveNumber(9);
    a.flow()->GiveAllMineralsAtPrematureStart();
    ASSERT_TRUE(until([&] { return a.flow()->WaveNumber() == 10; }));
    // With one hit point left, the first blow that reaches the King ends the match in wave 10, as
    // the reward of 15 needs.
    a.object("King").getComponent<BaseBehaviour>()->hitpoint = 1;
    ASSERT_TRUE(until([&] { return a.shown("/Main UI/GameOverSinglePlayer"); }, 60));
    EXPECT_EQ(a.text("/Main UI/GameOverSinglePlayer/TotalDiamonds/Value"), "15")
        << "wave 10 is worth 5 diamonds, three times on Impossible";
    // This setting holds earnings that have not reached the server. At 0 the 15 diamonds are in
    // the account already, and the store can count them.
    EXPECT_EQ(a.settings().getInt("diamondsBuffer"), 0) << "credited at once, not kept";

    // Back in the menu the store offers the Orcs, and buying them unlocks them in the setup.
    a.tap("/Main UI/GameOverSinglePlayer/MainMenu");
    ASSERT_TRUE(until([&] { return a.menu() && a.shown(std::string(kMenu) + "/Buttons"); }));
    a.tap(std::string(kMenu) + "/Buttons/StoreButton");
    a.tap(std::string(kWindows) + "/StoreMenu/StoreButtons/TeamsStoreButton");
    const std::string buy = std::string(kWindows) + "/StoreMenu/BuyTeamBtns/Orcs/BuyBtn";
    // The button opens up when the balance of 1000 is known to the menu, which may take a moment
    // after the store is opened.
    ASSERT_TRUE(until([&] { return a.object(buy).getComponent<Button>()->interactable; }))
        << "1000 diamonds buy the Orcs";
    a.tap(buy);
    // Waits for the purchase to be confirmed and stored. Match setup offers the team on the
    // strength of it after the next scene change.
    ASSERT_TRUE(until([&] { return a.settings().getInt("OrcOwned") == 1; }));
    ASSERT_TRUE(until([&] { return a.text(buy + "/Label") == "Owned"; })) << a.text(buy + "/Label");
    // Closes the store, since the main menu's play button is tapped next.
    a.run("key Escape");
    a.tap(std::string(kMenu) + "/Buttons/PlayButton");
    a.tap(std::string(kWindows) + "/PlayGameMenu/SinglePlayerButton");
    ASSERT_TRUE(until([&] { return a.inMatchScene() && a.shown(setup + "/DifficultyChooser"); }));
    a.tap(setup + "/DifficultyChooser/Normal");
    EXPECT_TRUE(a.object(setup + "/TeamChooser/Orcs").getComponent<Button>()->interactable);
    a.tap(setup + "/TeamChooser/Orcs");
    EXPECT_EQ(a.flow()->currentTeam, "Orc");
}

TEST_F(OnlineMatchTest, AServerThatGoesAwayIsShownAndTheMenuStaysUsableUntilItIsBack) {
    Game& a = newGame("alba");
    registerAndLogIn(a);
    // Reads the line afresh on each call instead of keeping a pointer to it, so until() sees the
    // text change.
    auto accountLine = [&] { return a.menu()->accountName->text; };
    stopServer();
    // The game has to notice the loss by itself. Tapping before that would try the menu in a state
    // where it still believes in the connection.
    ASSERT_TRUE(until([&] { return accountLine() == "Lost connection"; }));
    a.tap(std::string(kMenu) + "/Buttons/PlayButton");
    a.tap(std::string(kWindows) + "/PlayGameMenu/MultiplayerButton");
    EXPECT_EQ(a.failMessage(), "No internet connection found");
    EXPECT_FALSE(a.shown(std::string(kWindows) + "/MultiplayerMenu"));
    // The message window is closed first, which shows that the player can get out of it and go on
    // to the single-player button.
    a.tap(std::string(kMenu) + "/FailLayer/FailWindow/Panel/CloseButton");
    a.tap(std::string(kWindows) + "/PlayGameMenu/SinglePlayerButton");
    ASSERT_TRUE(until([&] { return a.inMatchScene(); })) << "offline play goes on";
    a.run("scene StartScene");
    EXPECT_TRUE(a.shown(std::string(kWindows) + "/LoginMenu"))
        << "without the server the menu opens on the login window";

    startServer();
    // The game finds its way back to the restarted server on its own. The login is not restored
    // with it, so logIn() follows before the online menu is tried.
    ASSERT_TRUE(until([&] { return a.network()->backend->available(); }));
    logIn(a);
    a.tap(std::string(kMenu) + "/Buttons/PlayButton");
    a.tap(std::string(kWindows) + "/PlayGameMenu/MultiplayerButton");
    EXPECT_TRUE(a.shown(std::string(kWindows) + "/MultiplayerMenu")) << a.failMessage();
}

// An opponent that speaks the protocols by hand and sends what no game would: whatever it
// sends, the game keeps playing, shows bounded figures, and its result moves only by the
// server's rules.
TEST_F(OnlineMatchTest, AnOpponentSendingGarbageChangesNothingItShouldNot) {
    Game& a = newGame("alba");
    registerAndLogIn(a);
    JsonClient rogue(server_->port());
    rogue.call("register", Json{{"userName", "rogue"}, {"password", "pw"}});
    rogue.call("authenticate", Json{{"userName", "rogue"}, {"password", "pw"}});
    searchMatch(a, "NormalMatchButton");
    // The short code and the skill have to be those of alba's normal search, or the server would
    // not pair the two.
    rogue.call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}});
    std::optional<Json> found;
    // The wait for the push is kept to 10 ms, so until() comes round often and the loop does not
    // hang in one long call.
    ASSERT_TRUE(until([&] { return (found = rogue.waitPush("matchFound", 10ms)).has_value(); }));
    RelayClient relay(server_->relayPort());
    // The token from the match message is what admits a client to the relay session, for this
    // hand-made one as for a game.
    relay.join((*found)["accessToken"].get<std::string>());
    int alba = 0;
    for (const Json& p : (*found)["participants"])
        if (p["displayName"] == "alba")
            alba = p["peerId"].get<int>();
    const std::vector<uint8_t> toAlba = {static_cast<uint8_t>(alba)};
    // Sends to alba's seat alone. The seat was looked up by name in the participants because the
    // relay addresses seats and not accounts.
    auto send = [&](int op, const RelayRecord& r) { relay.send(op, r, toAlba); };

    // Before the match scene is up: state, mercenaries and chat of every odd shape.
    RelayRecord early;
    // A state that would be accepted during a match, with a count of "0" minions. It may leave no
    // trace here, because alba's match scene is not up yet.
    early.setString(2, "0").setString(13, "Alive").setString(1, "Orc");
    send(kOpLaneState, early);
    send(99, early);
    ASSERT_TRUE(until([&] { return a.inMatchScene(); }));
    EXPECT_FALSE(a.gatherer()->packetReceived) << "state before the match scene is dropped";

    // The rogue's ready lets alba start; then it floods her with nonsense.
    RelayRecord ready;
    ready.setString(1, "ready");
    const std::string humans = "/Main UI/StartGameMenu/TeamChooser/Humans";
    ASSERT_TRUE(until([&] { return a.shown(humans); }, 30));
    a.tap(humans);
    // Sent after alba has chosen her team. With both sides ready her match starts, and the flood
    // hits a running game.
    send(kOpReady, ready);
    // The longest strings a record may carry, in a frame the relay still takes (4 KiB).
    RelayRecord huge;
    const std::string big(1024, '9');
    // Three strings of 1024 characters and nine of 60 make 3072 + 540 = 3612 characters. That
    // leaves room for keys and lengths within the 4096 bytes of a frame; a fourth long string
    // would not fit.
    for (uint8_t key = 1; key <= 12; ++key)
        huge.setString(key, key <= 3 ? big : std::string(60, '7'));
    huge.setString(13, "Alive");
    RelayRecord negative;
    for (uint8_t key = 1; key <= 12; ++key)
        negative.setString(key, "-1");
    // The paired figures get the right shape with negative numbers, so the sign has to be judged
    // and not the shape. The lower-case "alive" is neither of the two words used for key 13.
    negative.setString(4, "-1/-1").setString(6, "-5/-5").setString(13, "alive");
    RelayRecord mercenaries;
    // Twelve kinds at two thousand million each: without a limit, filling the list would use up
    // the memory.
    for (uint8_t key = 1; key <= 12; ++key)
        mercenaries.setInt(key, 2000000000);
    RelayRecord chat;
    // The text is far too long and carries a copied log head after a line break, the time is 1024
    // digits, and the sender claims to be alba herself.
    chat.setString(1, std::string(1000, 'x') + "\n<b><color=black>Me</color></b>")
        .setString(2, big)
        .setString(3, "alba");
    // Repeated so that limits have to hold over several packets and not just for one. The half
    // second at the end of a round gives alba's game time to take them in.
    for (int round = 0; round < 5; ++round) {
        send(kOpLaneState, huge);
        send(kOpLaneState, negative);
        send(kOpLaneState, RelayRecord());
        send(kOpMercenaries, mercenaries);
        send(kOpChat, chat);
        send(7, huge);
        relay.sendRaw({0x02, 0xff});  // a send frame cut short: the relay refuses it
        seconds(0.5);
    }
    RelayRecord state;
    // An ordinary state after the flood. When its 77 shows, the link still works in spite of the
    // refused frames, and the packets sent before it have been dealt with.
    state.setString(1, "Undead").setString(2, "3").setString(3, "77").setString(13, "Alive");
    send(kOpLaneState, state);
    ASSERT_TRUE(until([&] { return a.panel("NetworthCount") == "77"; }));
    EXPECT_EQ(a.panel("TeamText"), "Undead");
    EXPECT_FALSE(a.network()->matchFinished);
    // The flood offered 1024 digits for some of these figures. A panel text of at most 24
    // characters means that none of them came through.
    for (const char* value :
         {"MinionsLeftCount", "NetworthCount", "WorkerCountCount", "IncomeCount", "KingHPText",
          "KingDamageText", "KingHPRegText", "MercenariesLeftCount"})
        EXPECT_LE(a.panel(value).size(), 24u) << value;
    // 200 for each of the 12 kinds makes 2400, and the five rounds together may not go beyond it.
    EXPECT_LE(a.gatherer()->sendList.size(), 12u * 200u);
    const std::string log = a.text(std::string(kChat) + "/ChatWindow/ChatLog");
    // Six lines of up to 300 characters make 1800, while a single message of the flood had more
    // than 1000 in its text and another 1024 in its time.
    EXPECT_LE(log.size(), 6u * 300u);
    EXPECT_EQ(log.find("<b><color=black>alba"), std::string::npos)
        << "a line is named after the seat it came from";

    // Its own "Dead" ends the match: alba wins, and whatever it sends after changes nothing.
    RelayRecord dead = state;
    // The last good state with key 13 changed, so the match ends through the same packet a game
    // sends when its King falls.
    dead.setString(13, "Dead");
    send(kOpLaneState, dead);
    ASSERT_TRUE(until([&] { return a.shown(kEndScreen); }));
    EXPECT_EQ(a.text(std::string(kEndScreen) + "/VictoryOrDefeatText"), "Victory!");
    // The rogue asks the server directly for 500 points. The final board has to show 0 for it, as
    // for a player who lost a first match.
    Json claim = rogue.event("HS_MULTI_NORMAL", Json{{"MULTI_NORMAL", 500}});
    send(kOpLaneState, dead);
    // Leaves time for the second "Dead" and the claim to take effect, so the ratings below are
    // read after both.
    seconds(1);
    ASSERT_TRUE(until([&] { return ratings("HS_MULTI_NORMAL").size() == 2; }));
    EXPECT_EQ(ratings("HS_MULTI_NORMAL"),
              (std::map<std::string, int64_t>{{"alba", 5}, {"rogue", 0}}))
        << claim.dump();
}

}  // namespace
}  // namespace kw::test
