// The online link on its own: a match scene whose relay session and back-end are stand-ins, so
// every packet the opponent could send, and every one this lane sends, is in the test's hands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "match/send_list.h"
#include "menus/window_helpers.h"
#include "online/chat_handler.h"
#include "online/data_gatherer.h"
#include "online/lane_state.h"
#include "online/network_script.h"
#include "platform/backend/fake_backend.h"
#include "platform/backend/fake_relay_session.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "tests/console_game.h"
#include "tests/menus/start_menu_fixture.h"
#include "units/base_behaviour.h"

namespace kw::test {
namespace {

using menu::findBelow;

// Seat 1 is this side, yet matchFound() lists seat 2 first. Code that took the first participant
// for the local player would swap the seats, and the checks on myPeerID and opponentPeerID would
// fail.
constexpr int kMe = 1;
constexpr int kOpponent = 2;
constexpr const char* kPanel = "/Main UI/MultiplayerInfo";
constexpr const char* kEnd = "/Main UI/GameOverScreen";
constexpr const char* kChat = "/Main UI/ChatPanel";

MatchFoundMessage matchFound() {
    MatchFoundMessage m;
    m.matchId = "match-1";
    m.host = "relay.example";
    m.port = 7351;
    m.accessToken = "token-of-alba";
    // Both players show the same display name: the seats are told apart by the account ids.
    m.participants = {{"id-brann", "Alba", kOpponent}, {"id-alba", "Alba", kMe}};
    return m;
}

// A complete, well-formed state packet. The counts travel as text, not as ints, and a receiver
// that expects text ignores an int under the same key. The thirteen values differ from one
// another, so a figure filled from the wrong key shows up as a wrong text. Key 13 carries "Alive"
// or "Dead", and "Dead" ends the match.
RelayRecord laneState(const std::string& alive = "Alive") {
    RelayRecord r;
    r.setString(1, "Orc").setString(2, "7").setString(3, "310").setString(4, "3/15");
    r.setString(5, "42").setString(6, "1450/2000").setString(7, "50 + 10");
    r.setString(8, "2.5/Second").setString(9, "4").setString(10, "120");
    r.setString(11, "33").setString(12, "2").setString(13, alive);
    return r;
}

class OnlineLinkTest : public ConsoleGameTest {
protected:
    // The order matters here: the fake session has to be in the component before SetSession()
    // connects through it, and the session has to be ready before the match scene opens. One test
    // also calls this by hand, once per case.
    void SetUp() override {
        runtimeOptions.seed = 3;
        runtimeOptions.backend = &backend;
        ConsoleGameTest::SetUp();
        // "NetworkManager" as the main menu makes it, its session found and ready, before the
        // match scene opens.
        GameObject& manager = engine().instantiate(*engine().findTemplate("NetworkManager"));
        manager.setName("NetworkManager");
        engine().dontDestroyOnLoad(manager);
        // The raw pointer is taken before the move, because the component owns the session
        // afterwards. It is how the tests inject packets and read what was sent.
        auto fake = std::make_unique<FakeRelaySession>();
        relay = fake.get();
        manager.getComponent<RelaySessionComponent>()->useSession(std::move(fake));
        engine().step();
        network().playerName = "Alba";
        // This id is what matches the second participant of matchFound() and so gives this side
        // seat 1. The name could not decide it, since both participants are called "Alba".
        network().playerID = "id-alba";
        network().SetSession(matchFound());
        // An injected event waits for the next frame, so the step() below is what makes the
        // session ready. Opening the scene before it would start a match without a running
        // session.
        relay->injectReady(true);
        engine().step();
        ASSERT_EQ(console->execute("scene GameScene"), (Json{{"ok", true}}));
    }

    NetworkScript& network() { return *object("NetworkManager").getComponent<NetworkScript>(); }
    DataGatherer& gatherer() { return *object("NetworkManager").getComponent<DataGatherer>(); }
    GameFlowScript& flow() { return *object("/GameFlow").getComponent<GameFlowScript>(); }
    ResourceHandler& bank() {
        return *object("/Main UI/ResourcePanel").getComponent<ResourceHandler>();
    }
    BaseBehaviour& king() { return *object("King").getComponent<BaseBehaviour>(); }
    ChatHandler& chat() { return *object(kChat).getComponent<ChatHandler>(); }
    std::string text(const std::string& path) { return object(path).getComponent<Text>()->text; }
    // A figure of the opponent panel, wherever the panel's layout puts it.
    std::string panel(const std::string& name) {
        // The search goes by name below the panel instead of by a full path. A name that is not
        // there throws with that name in the message, so the failing test says which figure is
        // gone instead of reading through a null pointer.
        GameObject* figure = findBelow(object(kPanel), name);
        if (!figure)
            throw std::runtime_error("no figure " + name);
        return figure->getComponent<Text>()->text;
    }

    // A packet of the opponent (or of another seat), handed over at the next frame.
    void receive(int opCode, const RelayRecord& data, int sender = kOpponent) {
        relay->injectPacket({opCode, sender, data});
        engine().step();
    }
    // Through the setup with Humans, both sides ready, the first state of the opponent in.
    void startMatch() {
        // The welcome holds game time for a moment before the team chooser opens.
        ASSERT_TRUE(console
                        ->execute("wait /Main UI/StartGameMenu/TeamChooser/"
                                  "Humans.GameObject.activeInHierarchy true 10")
                        .contains("value"));
        // Choosing Humans is this side's half of the ready handshake, and it is why the lane state
        // sent later carries "Human" under key 1.
        ASSERT_EQ(console->execute("tap-object \"/Main UI/StartGameMenu/TeamChooser/Humans\""),
                  (Json{{"ok", true}}));
        RelayRecord ready;
        ready.setString(1, "ready");
        // The opponent's ready comes after the local choice, then one good state. That state is
        // the "last good" one the later tests compare against: 7 minions, net worth 310, King at
        // 1450/2000.
        receive(kOpReady, ready);
        receive(kOpLaneState, laneState());
        engine().advance(0.5);
        // A positive building time shows that the handshake is through and the build phase runs.
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void.
        ASSERT_GT(flow().buildingTime, 0.0f);
    }
    // Copies the packets with this op code since the last clearSent(), oldest first. The result is
    // a new vector on each call, so a reference into it needs a local variable that keeps the
    // vector alive.
    std::vector<FakeRelaySession::Sent> sent(int opCode) const {
        std::vector<FakeRelaySession::Sent> out;
        for (const auto& s : relay->sent())
            if (s.opCode == opCode)
                out.push_back(s);
        return out;
    }

    // Handed to the runtime options by address. It belongs to the fixture object, so its log
    // carries on when a test calls SetUp() again; such a test has to clear it before counting.
    FakeBackend backend;
    // Borrowed from the session component, which owns the session. SetUp() points it at a new
    // session each time it runs.
    FakeRelaySession* relay = nullptr;
};

TEST_F(OnlineLinkTest, TheMatchFoundSeatsThePlayersByAccountAndConnectsOnce) {
    // SetUp() has already delivered the match and the ready event, so the test starts by reading
    // their results.
    EXPECT_TRUE(relay->connected());
    EXPECT_EQ(relay->record().host, "relay.example");
    EXPECT_EQ(relay->record().port, 7351);
    EXPECT_EQ(relay->record().accessToken, "token-of-alba");
    EXPECT_EQ(network().matchID, "match-1");
    EXPECT_EQ(network().myPeerID, kMe);
    EXPECT_EQ(network().opponentPeerID, kOpponent);
    EXPECT_TRUE(network().sessionStarted);
    EXPECT_TRUE(network().multiplayer);
    EXPECT_FALSE(network().matchFinished);
    // 2 marks a match that has started and has no result yet. It becomes 1 when the match ends, so
    // a 2 found at a later login tells of a match that was broken off.
    EXPECT_EQ(engine().settings().getInt("matchRecorded"), 2);

    // Unlike the first match, this one comes as a push from the back-end while the session is
    // open. If it were taken, the relay record would hold the token "another" and the running
    // match would lose its connection data.
    MatchFoundMessage second = matchFound();
    second.matchId = "match-2";
    second.accessToken = "another";
    backend.push(second);
    engine().step();
    EXPECT_EQ(network().matchID, "match-1") << "one session per object";
    EXPECT_EQ(relay->record().accessToken, "token-of-alba");
}

TEST_F(OnlineLinkTest, TheLaneStateGoesOutFourTimesASecondWithEveryFigureOfTheLane) {
    startMatch();
    relay->clearSent();
    // Adding the difference gives exactly 250 whatever the bank starts with: from 100 it adds 150,
    // from 300 it takes 50 away.
    bank().AddNetworth(250 - bank().Networth());
    // With regeneration on, the King's 1234.6 hit points would rise during the two seconds below
    // and the expected "1234/..." would no longer hold. It also fixes the rate reported under key
    // 8.
    king().hpReg = 0;
    king().hitpoint = 1234.6f;
    engine().advance(2);
    // Two seconds at four packets a second make 8. The tolerance of 1 is for where the first tick
    // falls in that span. The vector stays in a local because `last` and `p` refer into it.
    const auto states = sent(kOpLaneState);
    EXPECT_NEAR(static_cast<int>(states.size()), 8, 1);
    ASSERT_FALSE(states.empty());
    const FakeRelaySession::Sent& last = states.back();
    // The state goes to the opponent's seat alone, while a chat line is addressed to both seats.
    EXPECT_EQ(last.targets, std::vector<int>{kOpponent});
    EXPECT_EQ(last.intent, DeliveryIntent::Reliable);
    const RelayRecord& p = last.data;
    EXPECT_EQ(p.size(), 13u);
    EXPECT_EQ(p.getString(1), "Human");
    EXPECT_EQ(p.getString(2), std::to_string(bank().MinionsLeft()));
    EXPECT_EQ(p.getString(3), "250");
    // Keys 4, 6, 7 and 8 join two figures, or a figure and a unit, into one text. The spacing is
    // part of the format: a receiver refuses "50+10" where "50 + 10" belongs.
    EXPECT_EQ(p.getString(4), fmt::format("{}/{}", bank().Workers(), bank().WoodIncome()));
    EXPECT_EQ(p.getString(5), std::to_string(bank().Income()));
    EXPECT_EQ(p.getString(6), fmt::format("1234/{}", lane::number(king().maxHitPoint)))
        << "hit points cut toward zero";
    EXPECT_EQ(p.getString(7),
              lane::number(king().baseDamage) + " + " + lane::number(king().bonusDamage));
    EXPECT_EQ(p.getString(8), lane::number(king().hpReg) + "/Second");
    EXPECT_EQ(p.getString(9), "0");
    EXPECT_EQ(p.getString(13), "Alive");
}

TEST_F(OnlineLinkTest, TheOpponentsStateFillsThePanelAndTheWaveEndWaitsForItsCount) {
    // startMatch() has already delivered laneState(), so nothing is sent here. The checks pair the
    // keys of that packet with the places they end up in.
    startMatch();
    // The name is not in the state packet. It comes from the display name in matchFound().
    EXPECT_EQ(panel("PlayerName"), "Alba");
    EXPECT_EQ(panel("TeamText"), "Orc");
    EXPECT_EQ(panel("MinionsLeftCount"), "7");
    EXPECT_EQ(panel("NetworthCount"), "310");
    EXPECT_EQ(panel("WorkerCountCount"), "3/15");
    EXPECT_EQ(panel("IncomeCount"), "42");
    EXPECT_EQ(panel("KingHPText"), "1450/2000");
    EXPECT_EQ(panel("KingDamageText"), "50 + 10");
    EXPECT_EQ(panel("KingHPRegText"), "2.5/Second");
    EXPECT_EQ(panel("MercenariesLeftCount"), "4");
    // The count under key 2 has a second reader besides the panel: the game flow keeps it as text
    // for the end of the wave. Keys 10 to 12 are kept by the gatherer for the end screen, as 120
    // collected, 33 kills and 2 leaks.
    EXPECT_EQ(flow().minionsLeft, "7");
    EXPECT_EQ(gatherer().opponentCollected, "120");
    EXPECT_EQ(gatherer().opponentKills, "33");
    EXPECT_EQ(gatherer().opponentLeaks, "2");
}

// Whatever the opponent writes, the panel shows only figures of the right shape and size; a
// bad one leaves the last good one in place, and the match goes on.
TEST_F(OnlineLinkTest, BadFiguresFromTheOpponentChangeNothingOnThePanel) {
    startMatch();
    // Per row: the key to spoil, the bad value, the figure that key fills, and the text which has
    // to stay there from the good state of startMatch().
    const struct {
        uint8_t key;
        std::string value;
        const char* shown;
        const char* text;
    } cases[] = {
        {1, "Dragons", "TeamText", "Orc"},
        {1, std::string(5000, 'x'), "TeamText", "Orc"},
        {2, "-3", "MinionsLeftCount", "7"},
        {2, "seven", "MinionsLeftCount", "7"},
        {2, "1e9", "MinionsLeftCount", "7"},
        {2, "99999999999999999999", "MinionsLeftCount", "7"},
        {2, "2.5", "MinionsLeftCount", "7"},
        {2, " 3", "MinionsLeftCount", "7"},
        {3, "", "NetworthCount", "310"},
        {4, "3", "WorkerCountCount", "3/15"},
        {4, "3/15/7", "WorkerCountCount", "3/15"},
        {6, "abc/2000", "KingHPText", "1450/2000"},
        {6, "10.5/2000", "KingHPText", "1450/2000"},
        {7, "50+10", "KingDamageText", "50 + 10"},
        {8, "2.5", "KingHPRegText", "2.5/Second"},
        {8, "nan/Second", "KingHPRegText", "2.5/Second"},
        {9, "<color=red>99</color>", "MercenariesLeftCount", "4"},
    };
    // Each packet is a good state with a single key replaced, so a changed figure can be put down
    // to that key. For {4, "3"} the other twelve values are the ones already shown, and the worker
    // figure has to stay "3/15".
    for (const auto& c : cases) {
        // The value is cut to 40 characters because one of the rows holds 5000.
        SCOPED_TRACE(fmt::format("key {} = {}", c.key, c.value.substr(0, 40)));
        RelayRecord bad = laneState();
        bad.setString(c.key, c.value);
        receive(kOpLaneState, bad);
        EXPECT_EQ(panel(c.shown), c.text);
    }
    // The game flow has to refuse the same counts as the panel. Had "-3" or "seven" got through,
    // the flow would hold something other than the "7" of the good state.
    EXPECT_EQ(flow().minionsLeft, "7");

    // Keys missing, numbers where texts belong, and an empty packet.
    RelayRecord odd;
    // Key 2 holds the int 0 instead of the text "0", and key 13 an int that is not "Dead". Neither
    // may count as an empty lane or as a defeat, and the empty record after it has no keys at all.
    odd.setInt(2, 0).setInt(13, 1);
    receive(kOpLaneState, odd);
    receive(kOpLaneState, RelayRecord());
    EXPECT_EQ(panel("MinionsLeftCount"), "7");
    EXPECT_EQ(flow().minionsLeft, "7") << "an int where the count's text belongs is no count";
    EXPECT_FALSE(network().matchFinished);

    // A fallen King may show a negative health; the largest figure shown has nine digits.
    RelayRecord fallen = laneState();
    fallen.setString(6, "-12/2000").setString(3, "999999999");
    receive(kOpLaneState, fallen);
    EXPECT_EQ(panel("KingHPText"), "-12/2000");
    EXPECT_EQ(panel("NetworthCount"), "999999999");
    // One more than the largest accepted figure and ten digits long, so it is refused and the
    // nine-digit figure of the packet before it stays.
    fallen.setString(3, "1000000000");
    receive(kOpLaneState, fallen);
    EXPECT_EQ(panel("NetworthCount"), "999999999");
}

TEST_F(OnlineLinkTest, PacketsOfOtherSeatsAndUnknownOpCodesAreIgnored) {
    startMatch();
    RelayRecord ready;
    ready.setString(1, "ready");
    // The payload says "Dead", which would end the match if it were believed. It comes once from
    // this side's own seat and once from seat 7, which nobody in this match holds.
    receive(kOpLaneState, laneState("Dead"), kMe);
    receive(kOpLaneState, laneState("Dead"), 7);
    EXPECT_FALSE(network().matchFinished) << "only the opponent's seat can end the match";
    // The sender is right this time, so the op code alone has to keep the packet out. The values
    // cover zero, small unused codes, a negative one and 1073741824.
    for (int op : {0, 5, 99, -1, 1 << 30})
        receive(op, laneState("Dead"));
    EXPECT_FALSE(network().matchFinished);
    EXPECT_EQ(panel("TeamText"), "Orc");
}

TEST_F(OnlineLinkTest, StatePacketsOutsideTheMatchSceneAreDropped) {
    // The "NetworkManager" object survives the scene change because SetUp() marked it with
    // dontDestroyOnLoad(). The link therefore still receives packets in the start scene and has to
    // drop this one itself.
    ASSERT_EQ(console->execute("scene StartScene"), (Json{{"ok", true}}));
    // Cleared by hand so that the check below speaks about this packet and not about an earlier
    // one.
    gatherer().packetReceived = false;
    receive(kOpLaneState, laneState());
    EXPECT_FALSE(gatherer().packetReceived);
    // "0" is the value before a state has come in. laneState() would have made it "120".
    EXPECT_EQ(gatherer().opponentCollected, "0");
}

TEST_F(OnlineLinkTest, AKingAtNoHitPointsFightsOnAndBelowThemTheMatchIsLostOnce) {
    startMatch();
    // The value is written directly and not through OnDamage(), so the King has not gone through
    // his death. That is the difference from the next test, where a blow ends on the same 0 and
    // the match is lost.
    king().hitpoint = 0;
    engine().advance(1);
    EXPECT_FALSE(network().matchFinished) << "exactly 0 is not a defeat";
    EXPECT_EQ(sent(kOpLaneState).back().data.getString(13), "Alive");

    // Both logs are emptied so that the counts below cover the defeat and nothing from the setup.
    backend.clearSent();
    relay->clearSent();
    king().hitpoint = -0.5f;
    // 0.3 seconds is just over one send interval of 0.25, enough for a tick to see the negative
    // hit points and send the packet with "Dead".
    engine().advance(0.3);
    EXPECT_TRUE(network().matchFinished);
    EXPECT_TRUE(object(kEnd).activeSelf());
    EXPECT_EQ(text(std::string(kEnd) + "/VictoryOrDefeatText"), "Defeat");
    EXPECT_FALSE(object(std::string(kEnd) + "/ContinueBtn").getComponent<Button>()->interactable);
    // The end of the match stops game time. The two seconds advanced further down make sure that
    // no second "Dead" follows.
    EXPECT_EQ(engine().clock().timeScale, 0.0f);
    EXPECT_EQ(engine().settings().getInt("matchRecorded"), 1);
    ASSERT_EQ(sent(kOpLaneState).size(), 1u);
    EXPECT_EQ(sent(kOpLaneState)[0].data.getString(13), "Dead");
    engine().advance(2);
    EXPECT_EQ(sent(kOpLaneState).size(), 1u) << "one \"Dead\" packet";
    // The result, then the challenge and the match left on the back-end.
    ASSERT_EQ(backend.sent("HS_MULTI_NORMAL").size(), 1u);
    EXPECT_NE(backend.sent("HS_MULTI_NORMAL")[0].jsonText.find("\"MULTI_NORMAL\":0"),
              std::string::npos)
        << "a loss at rating 0 takes nothing: " << backend.sent("HS_MULTI_NORMAL")[0].jsonText;
    // Leaving the challenge, ending it and leaving the match are sent once each, even though this
    // match came from matchmaking and no invitation was accepted.
    EXPECT_EQ(backend.sent("leaveChallenge").size(), 1u);
    EXPECT_EQ(backend.sent("endChallenge").size(), 1u);
    ASSERT_EQ(backend.sent("leaveMatch").size(), 1u);
    EXPECT_NE(backend.sent("leaveMatch")[0].jsonText.find("\"matchid\":\"match-1\""),
              std::string::npos);
    // Before any figure of the opponent's came in, its column reads 0.
    EXPECT_EQ(text(std::string(kEnd) + "/StatsBoard/StatsOpponentName/WinOpponent"), "Alba");
    EXPECT_EQ(text(std::string(kEnd) + "/StatsBoard/StatsPlayerName/WinPlayer"), "Alba");
}

TEST_F(OnlineLinkTest, AKingKilledByABlowThatLeavesExactlyNoHitPointsLosesTheMatch) {
    startMatch();
    relay->clearSent();
    // A blow of whole hit points on a King regenerated to whole hit points lands on exactly 0:
    // the King dies there (its routines, regeneration among them, stop), so nothing would ever
    // take it below 0.
    BaseBehaviour& k = king();
    // Sets the hit points to the damage the blow will do, from the same three factors. With a
    // ratio and a modifier of 1 that is 10, and 10 - 10 leaves exactly 0. The ASSERT after the
    // blow catches a change in the damage formula that would make the test miss this case.
    k.hitpoint =
        DamageRatios::calculate(DamageType::Normal, k.armortype) * 10.0f * k.damageModifier;
    k.OnDamage(DamageType::Normal, 10.0f, nullptr);
    ASSERT_EQ(k.hitpoint, 0.0f);
    // Being dead is what decides here. The King of the test before also stood at 0 hit points, but
    // without this flag, and he fought on.
    ASSERT_TRUE(k.alreadyDiedOnce);
    engine().advance(0.3);
    EXPECT_TRUE(network().matchFinished);
    EXPECT_EQ(text(std::string(kEnd) + "/VictoryOrDefeatText"), "Defeat");
    ASSERT_EQ(sent(kOpLaneState).size(), 1u);
    EXPECT_EQ(sent(kOpLaneState)[0].data.getString(13), "Dead");
}

TEST_F(OnlineLinkTest, ASurrenderIsReportedAtTheNextTick) {
    startMatch();
    relay->clearSent();
    // Setting the flag sends nothing by itself. The next lane state tick, at most 0.25 seconds
    // later, reports "Dead" although the King is unhurt, and the defeat goes the same way as a
    // fallen King's.
    gatherer().surrendered = true;
    engine().advance(0.25);
    ASSERT_EQ(sent(kOpLaneState).size(), 1u);
    EXPECT_EQ(sent(kOpLaneState)[0].data.getString(13), "Dead");
    EXPECT_EQ(text(std::string(kEnd) + "/VictoryOrDefeatText"), "Defeat");
}

TEST_F(OnlineLinkTest, TheOpponentsDeadOrDepartureWinsOnceAndNothingAfterChangesTheResult) {
    const struct {
        const char* how;
        bool deadPacket;  // else the opponent leaves the session
    } cases[] = {{"Dead", true}, {"left", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The test framework has already called SetUp() once for this test and will call
        // TearDown() once more after it. Both therefore have to stand being called again, which
        // matters when something is added to either.
        SetUp();
        startMatch();
        // One back-end serves both cases. Without this the packets of the first would be counted
        // in the second.
        backend.clearSent();
        if (c.deadPacket) {
            receive(kOpLaneState, laneState("Dead"));
        } else {
            relay->injectPlayerDisconnected(kOpponent);
            engine().step();
        }
        EXPECT_TRUE(network().matchFinished);
        EXPECT_EQ(text(std::string(kEnd) + "/VictoryOrDefeatText"), "Victory!");
        EXPECT_TRUE(
            object(std::string(kEnd) + "/ContinueBtn").getComponent<Button>()->interactable);
        // 120 comes from the state that startMatch() delivered. In the second case the opponent
        // leaves without a last packet, so the end screen has to use the figures received before.
        EXPECT_EQ(text(std::string(kEnd) + "/StatsBoard/Stats/OreCollectedOpponent"), "120");
        ASSERT_EQ(backend.sent("HS_MULTI_NORMAL").size(), 1u);
        EXPECT_NE(backend.sent("HS_MULTI_NORMAL")[0].jsonText.find("\"MULTI_NORMAL\":5"),
                  std::string::npos);
        // Another "Dead", a departure, or this side's own connection lost: nothing changes.
        receive(kOpLaneState, laneState("Dead"));
        relay->injectPlayerDisconnected(kOpponent);
        // Mid-match this event alone means a defeat for this side, as the next test shows. After
        // the victory it may not turn the result round or send a second one.
        relay->injectReady(false);
        engine().step();
        EXPECT_EQ(text(std::string(kEnd) + "/VictoryOrDefeatText"), "Victory!");
        EXPECT_EQ(backend.sent("HS_MULTI_NORMAL").size(), 1u);
        EXPECT_EQ(backend.sent("leaveMatch").size(), 1u);
        TearDown();
    }
}

TEST_F(OnlineLinkTest, LosingOnesOwnConnectionMidMatchIsADefeat) {
    startMatch();
    // The same event has two meanings: after the session was ready it is a lost connection and a
    // defeat, before that it is a match that could not start.
    relay->injectReady(false);
    engine().step();
    EXPECT_TRUE(network().matchFinished);
    EXPECT_EQ(text(std::string(kEnd) + "/VictoryOrDefeatText"), "Defeat");
}

TEST_F(OnlineLinkTest, TheOpponentsMercenaryCountsAreCutToWhatAWaveCanHold) {
    startMatch();
    RelayRecord counts;
    // Key n stands for the mercenary at index n - 1. Key 1 adds 2 and key 3 is cut from 2000000000
    // to 200, while -5, the text "9" and key 40, which has no mercenary, add nothing: 202 in all.
    counts.setInt(1, 2).setInt(2, -5).setInt(3, 2000000000).setString(4, "9").setInt(40, 3);
    receive(kOpMercenaries, counts);
    const auto& kinds = object("/Main UI/SendOverlay").getComponent<SendList>()->sendList;
    size_t first = 0, third = 0;
    for (const Ref<GameObject>& t : gatherer().sendList) {
        first += t == kinds[0] ? 1 : 0;
        third += t == kinds[2] ? 1 : 0;
    }
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(third, 200u) << "no more than a player could buy in a whole match";
    EXPECT_EQ(gatherer().sendList.size(), 202u) << "negative, text and unknown keys add nothing";
}

TEST_F(OnlineLinkTest, ChatLinesGoToBothSeatsAndTheLogKeepsTheLastSix) {
    startMatch();
    chat().ToggleChatWindow();
    relay->clearSent();
    chat().SendMessage();
    EXPECT_TRUE(sent(kOpChat).empty()) << "an empty line sends nothing";
    EXPECT_TRUE(text(std::string(kChat) + "/ChatWindow/ChatLog").empty());

    for (int i = 1; i <= 7; ++i) {
        // The text is set anew in each round because sending empties the input field.
        object(std::string(kChat) + "/ChatWindow/MessageInput")
            .getComponent<TextField>()
            ->setText(fmt::format("line {}", i));
        chat().SendMessage();
    }
    const auto lines = sent(kOpChat);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].targets, (std::vector<int>{1, 2}));
    EXPECT_EQ(lines[0].data.getString(1), "line 1");
    EXPECT_EQ(lines[0].data.getString(3), "Alba");
    // Hours, minutes and seconds are joined by dots without leading zeros. The shortest possible
    // time is "0.0.0", hence the lower bound of 5 characters.
    const std::string time = lines[0].data.getString(2).value_or("");
    EXPECT_TRUE(time.find('.') != std::string::npos && time.size() >= 5) << time;
    EXPECT_TRUE(object(std::string(kChat) + "/ChatWindow/MessageInput")
                    .getComponent<TextField>()
                    ->text.empty());
    const std::string log = text(std::string(kChat) + "/ChatWindow/ChatLog");
    EXPECT_EQ(log.find("line 1"), std::string::npos) << "six lines shown";
    EXPECT_NE(log.find("line 2"), std::string::npos);
    EXPECT_NE(log.find("<b><color=black>Me</color></b> (<i>" + lines[6].data.getString(2).value() +
                       "</i>):  \n<color=white>line 7</color>\n"),
              std::string::npos)
        << log;
}

TEST_F(OnlineLinkTest, AReceivedLineNamesTheSeatItCameFromAndStaysOneLine) {
    startMatch();
    // Renamed so that the name expected in the log is neither the "Alba" of this side nor the "Me"
    // the packet claims under key 3.
    network().opponentName = "Brann";
    RelayRecord line;
    // The text copies the head of a log line, with a line break and markup, to look like something
    // this player wrote.
    line.setString(1, "hi\n<b><color=black>Me</color></b> (<i>1.2.3</i>):").setString(2, "9.5.7");
    line.setString(3, "Me");
    receive(kOpChat, line);
    const std::string log = text(std::string(kChat) + "/ChatWindow/ChatLog");
    // rfind() with position 0 can match at the very start only, so this asks whether the log
    // begins with that head.
    EXPECT_EQ(log.rfind("<b><color=black>Brann</color></b> (<i>9.5.7</i>):  \n", 0), 0u) << log;
    // One break follows the head and one follows the text. A break let through from the packet
    // would make a third.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << "one message, one line: " << log;
    EXPECT_EQ(text("/Main UI/MessageLine/MainText"), "Brann just sent you a message")
        << "the window is closed";

    chat().ToggleChatWindow();
    // Emptied first, as the notice from the first line would otherwise still stand there and hide
    // whether a new one came.
    object("/Main UI/MessageLine/MainText").getComponent<Text>()->text = "";
    receive(kOpChat, line);
    EXPECT_EQ(text("/Main UI/MessageLine/MainText"), "") << "no notice while the window is open";
    // Two accepted lines give 4 breaks. If this third one, stamped with this side's own seat, were
    // logged too, there would be 6.
    receive(kOpChat, line, kMe);
    const std::string after = text(std::string(kChat) + "/ChatWindow/ChatLog");
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 4)
        << "a line stamped with another seat is not shown";
    EXPECT_EQ(chatTime(9, 5, 7), "9.5.7");
    EXPECT_EQ(chatTime(23, 59, 0), "23.59.0");
}

// The start scene's side of a session: the search window waits for the relay, which either
// opens the match or sends the player back to a usable online menu.
class OnlineMenuTest : public StartMenuTest {
protected:
    // The name and account id are written straight into the network object instead of going
    // through the login window. The id has to equal the one in the match message, or this player
    // would find no seat in it.
    void SetUp() override {
        open(Server::Reachable);
        backend.addAccount("alba", "pw");
        ui().network->playerName = "alba";
        ui().network->playerID = "id-alba";
        relay = &installRelay();
    }
    // Puts a fake session into the "NetworkManager" that exists at this moment. After a failed
    // start or a cancelled search a new object takes its place, so the tests call this again and
    // drop the old pointer.
    FakeRelaySession& installRelay() {
        auto fake = std::make_unique<FakeRelaySession>();
        FakeRelaySession& kept = *fake;
        engine()
            .find("NetworkManager")
            ->getComponent<RelaySessionComponent>()
            ->useSession(std::move(fake));
        return kept;
    }
    NetworkScript& network() {
        return *engine().find("NetworkManager")->getComponent<NetworkScript>();
    }
    // Leaves the menu between two states: the match is found and the relay connected, but the
    // session is not ready. The tests go on from there with ready, failure or cancelling.
    void matchFoundWhileSearching() {
        ui().FindNormalMatch();
        MatchFoundMessage m = matchFound();
        m.participants = {{"id-alba", "alba", kMe}, {"id-brann", "brann", kOpponent}};
        backend.push(m);
        engine().step();
        ASSERT_TRUE(relay->connected());
    }
    FakeRelaySession* relay = nullptr;
};

TEST_F(OnlineMenuTest, AReadySessionRecordsTheMatchAsStartedAndOpensTheMatchScene) {
    matchFoundWhileSearching();
    EXPECT_TRUE(shown("FindingMatch")) << "the search window stays until the session is ready";
    // The mark is not set before the session is ready. Otherwise a match that could not start
    // would look like a broken-off one at the next login and be recorded as a loss.
    EXPECT_EQ(engine().settings().getInt("matchRecorded"), 0);
    relay->injectReady(true);
    ASSERT_TRUE(run("wait NetworkManager.NetworkScript.multiplayer true 1").contains("value"));
    EXPECT_EQ(engine().settings().getInt("matchRecorded"), 2);
    // The scene change takes a number of frames. The loop gives it up to 600 and stops early when
    // it is there; the check below decides in both cases.
    for (int i = 0; i < 600 && engine().activeScene().name() != "GameScene"; ++i)
        engine().step();
    EXPECT_EQ(engine().activeScene().name(), "GameScene");
}

TEST_F(OnlineMenuTest, ASessionThatNeverBecomesReadyLeavesAFreshSessionAndTheOnlineMenu) {
    matchFoundWhileSearching();
    relay->injectReady(false);
    engine().step();
    EXPECT_EQ(failMessage(), "Problem starting match, please try again.");
    EXPECT_FALSE(shown("FindingMatch"));
    EXPECT_TRUE(shown("MultiplayerMenu"));
    // The fresh object is in place a frame later. network() looks it up by name on each call, so
    // from here on it returns the new one, which has taken over the player's name.
    engine().step();
    EXPECT_FALSE(network().sessionStarted) << "a fresh \"NetworkManager\" takes the next match";
    EXPECT_EQ(network().playerName, "alba");
    EXPECT_EQ(engine().settings().getInt("matchRecorded"), 0);
    relay = &installRelay();
    matchFoundWhileSearching();
    EXPECT_TRUE(network().sessionStarted);
}

TEST_F(OnlineMenuTest, CancellingAfterAMatchWasFoundGivesUpItsSessionForTheNextSearch) {
    matchFoundWhileSearching();
    ui().CancelSearch();
    engine().step();
    EXPECT_FALSE(network().sessionStarted);
    EXPECT_EQ(network().playerID, "id-alba");
    EXPECT_TRUE(shown("MultiplayerMenu"));
    // The new "NetworkManager" has no fake session yet. Without this the next match found would
    // not reach `relay`, and matchFoundWhileSearching() would fail on its connected() check.
    relay = &installRelay();
    matchFoundWhileSearching();
    EXPECT_TRUE(network().sessionStarted) << "the next match found is taken";
}

TEST_F(OnlineMenuTest, AStartedChallengeSearchesItsPrivateGroupOnce) {
    network().ChallengeID("challenge-10");  // a later invitation, not the one accepted
    backend.clearSent();
    ChallengeStartedMessage started;
    started.challengeId = "challenge-9";
    started.message = "1.4";
    backend.push(started);
    // The same start message twice within one frame: the first has to block the second at once,
    // before an answer to the search has come.
    backend.push(started);
    engine().step();
    const auto searches = backend.sent("matchmaking");
    ASSERT_EQ(searches.size(), 1u) << "a second start message is ignored";
    const Json request = Json::parse(searches[0].jsonText);
    // The challenge id becomes the match group, so the search is confined to those who hold the
    // same id. It is the id of the started challenge, "challenge-9", and it also replaces the
    // stored "challenge-10".
    EXPECT_EQ(request["matchGroup"], "challenge-9");
    EXPECT_EQ(request["matchShortCode"], "hardmatch");
    EXPECT_EQ(request["skill"], 2);
    EXPECT_EQ(network().ChallengeID(), "challenge-9");

    // Resets the block by hand so that the start message is taken once more, this time with a
    // refusal prepared for the search it sends.
    network().challengeStarted = false;
    backend.answerNext("matchmaking",
                       R"({"answer":"matchmaking","error":{"matchGroup":"NOT_ALLOWED"}})");
    backend.push(started);
    // One frame takes the start message and sends the search, and one more lets the prepared
    // refusal come back.
    engine().step();
    engine().step();
    EXPECT_EQ(failMessage(), "Problem starting match, please try again.");
}

}  // namespace
}  // namespace kw::test
