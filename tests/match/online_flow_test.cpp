// The online side of the match flow: the ready handshake, the mercenary packet, the opponent's
// mercenaries, the wait for the opponent's lane, and the panels that wait for its first state.
#include "match_fixture.h"

namespace kw::test {
namespace {

// Plays an online match with a recording relay session on one side and an opponent acted out by
// hand on the other: through the gatherer's packet handlers, its packetReceived flag and the
// flow's minionsLeft text. The base SetUp has to run first, since it loads the scene whose
// NetworkManager is then switched to multiplayer, given peer 2 and handed the fake session. The
// first start waits for the handshake, so tests about later phases call opponentReady() before
// startMatch().
class OnlineFlowTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        network().multiplayer = true;
        network().opponentPeerID = 2;
        relay = &fakeRelay();
    }
    // The opponent's ready packet, as the session hands it over.
    void opponentReady() {
        RelayRecord ready;
        ready.setString(1, "ready");
        gatherer().PlayerReady(ready);
    }
    // Not owned: the session belongs to the scene's relay component, and this pointer is good only
    // while that component keeps it.
    FakeRelaySession* relay = nullptr;
};

TEST_F(OnlineFlowTest, TheFirstStartRepeatsTheReadyPacketUntilTheOpponentIsReady) {
    startMatch();
    EXPECT_TRUE(object("/Main UI/WaitForOpponentWindow").activeSelf());
    // One frame after the start the first packet is already out; the 0.2 s interval applies to the
    // repeats.
    ASSERT_EQ(relay->sent().size(), 1u);
    const FakeRelaySession::Sent& first = relay->sent()[0];
    EXPECT_EQ(first.opCode, 4);
    EXPECT_EQ(first.intent, DeliveryIntent::Reliable);
    EXPECT_EQ(first.targets, std::vector<int>{2}) << "to the opponent alone";
    EXPECT_EQ(first.data.getString(1), "ready");
    EXPECT_EQ(first.data.size(), 1u);

    engine().advance(0.9);
    // One at the start and repeats at 0.2, 0.4, 0.6 and 0.8 s make five. Stopping at 0.9 keeps
    // clear of the next one at 1.0.
    EXPECT_EQ(packetsSent(*relay, 4), 5) << "again every 0.2 s";
    EXPECT_EQ(bank().workers, 0);
    EXPECT_FALSE(animator("/Main Camera").getBool("WaveCompleted"));

    RelayRecord other;
    other.setString(1, "steady");
    gatherer().PlayerReady(other);
    engine().advance(0.2);
    EXPECT_EQ(bank().workers, 0) << "only \"ready\" counts";

    opponentReady();
    // Slightly longer than one 0.2 s interval, so the waiting start gets another turn to notice
    // the answer.
    engine().advance(0.25);
    EXPECT_EQ(bank().workers, 1);
    EXPECT_FALSE(object("/Main UI/WaitForOpponentWindow").activeSelf());
    EXPECT_TRUE(animator("/Main Camera").getBool("WaveCompleted"));
    EXPECT_GT(flow().buildingTime, 24.5f);
    const size_t packets = relay->sent().size();
    engine().advance(1);
    // A second would have held about five more repeats. The total is compared, so a packet of any
    // other kind would fail this too.
    EXPECT_EQ(relay->sent().size(), packets) << "no more ready packets";
}

TEST_F(OnlineFlowTest, AWaveStartSendsTheMercenaryCountsAndSpawnsTheOpponentsMercenaries) {
    opponentReady();
    startMatch();
    // Drops the handshake packets, so that sent()[0] below is the mercenary packet.
    relay->clearSent();
    auto& sends = *object("/Main UI/SendOverlay").getComponent<SendList>();
    // These counts go out to the opponent, while the gatherer's list on the next line is what came
    // in from them. Different numbers at both ends would reveal shifted keys.
    sends.multiplayerSends = {3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    gatherer().sendList = {engine().findTemplate("Troll"), engine().findTemplate("Troll")};
    flow().Difficulty(1.4f);
    startWaveNow();

    ASSERT_EQ(packetsSent(*relay, 3), 1);
    const FakeRelaySession::Sent& packet = relay->sent()[0];
    EXPECT_EQ(packet.targets, std::vector<int>{2});
    EXPECT_EQ(packet.intent, DeliveryIntent::Reliable);
    ASSERT_EQ(packet.data.size(), 12u);
    // Key 1 carries kind 0, a count of 3, and key 12 carries kind 11, a count of 7. Kinds with a
    // count of zero are in the packet too.
    for (uint8_t key = 1; key <= 12; ++key)
        EXPECT_EQ(packet.data.getInt(key),
                  (std::vector<int>{3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 7}[key - 1]))
            << "key " << int(key);
    EXPECT_EQ(sends.multiplayerSends, std::vector<int>(12, 0));

    engine().advance(4);
    std::vector<GameObject*> trolls = minionsNamed("Troll");
    ASSERT_EQ(trolls.size(), 2u);
    EXPECT_FLOAT_EQ(trolls[0]->getComponent<BaseBehaviour>()->maxHitPoint,
                    engine().findTemplate("Troll")->getComponent<BaseBehaviour>()->maxHitPoint)
        << "mercenaries are not scaled";
    EXPECT_TRUE(gatherer().sendList.empty());
    // Eight minions of the wave and the two trolls. The 3 + 1 + 7 = 11 mercenaries sent away do
    // not count in this lane.
    EXPECT_EQ(bank().MinionsLeft(), 8 + 2);
}

TEST_F(OnlineFlowTest, TheWaveEndsWhenTheOpponentReportsNoMinionsLeft) {
    opponentReady();
    startMatch();
    startWaveNow();
    // The opponent's count is held as text. It is set before the own lane finishes, so the wave
    // has something to wait for.
    flow().minionsLeft = "4";
    finishWave();
    EXPECT_TRUE(flow().waveActive);
    EXPECT_TRUE(object("/Main UI/WaitForOppFinish").activeSelf());
    engine().advance(3);
    EXPECT_TRUE(flow().waveActive) << "no time-out";
    flow().minionsLeft = "0";
    engine().advance(0.25);
    EXPECT_FALSE(flow().waveActive);
    EXPECT_FALSE(object("/Main UI/WaitForOppFinish").activeSelf());
    // The award is announced only now, when both lanes are empty, and not when the own lane was
    // done.
    EXPECT_EQ(message(), "13 gold was awarded for completing the wave");
}

TEST_F(OnlineFlowTest, BuildingWaitsForTheOpponentsFirstStateAndTheNextWaveButtonNeverShows) {
    opponentReady();
    startMatch();
    engine().step();
    // The handshake alone does not open building; the opponent's first state is still to come.
    EXPECT_FALSE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    // Requests the button, so that the last check does not pass merely because nobody asked for
    // it.
    flow().NextWaveSwipe(true);
    gatherer().packetReceived = true;
    flow().CameraMoveTime(1.5f);
    engine().step();
    EXPECT_TRUE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    EXPECT_FALSE(animator("/Main UI/NextWaveBtn").getBool("Activate"));
}

TEST_F(OnlineFlowTest, TheOpponentsFirstStateOpensBuildingEvenWhenTheCameraHasLongStoodStill) {
    // The opponent's first lane state can come after the camera's last move has settled (both
    // picked their team at the same moment, and its state was on the way): the cards still come.
    opponentReady();
    startMatch();
    engine().advance(2);
    ASSERT_FALSE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    ASSERT_LE(flow().cameraMoveTime, 0.0f) << "the camera has settled";
    gatherer().packetReceived = true;
    // No new camera move is started here: the arrival of the state has to open building by itself,
    // within one frame.
    engine().step();
    EXPECT_TRUE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    EXPECT_GT(flow().buildingTime, 20.0f) << "within the first build phase";
}

TEST_F(OnlineFlowTest, NothingIsSentWithoutASessionOrAnOpponent) {
    // Each condition is tried alone: first an opponent without a session, then, with the session
    // put back, a session without an opponent. The match is not started, so no ready packet can
    // blur the result.
    Ref<RelaySessionComponent> session = network().relaySession;
    network().relaySession = nullptr;
    flow().SendMinions(std::vector<int>(12, 1));
    network().relaySession = session;
    network().opponentPeerID.reset();
    flow().SendMinions(std::vector<int>(12, 1));
    EXPECT_TRUE(relay->sent().empty());
}

TEST_F(OnlineFlowTest, TheOpponentsMercenaryPacketBecomesTheListOfMercenaries) {
    auto& sends = *object("/Main UI/SendOverlay").getComponent<SendList>();
    // With two entries on offer only keys 1 and 2 have a mercenary to stand for.
    sends.sendList = {engine().findTemplate("Gnoll"), engine().findTemplate("Ogre")};
    gatherer().LoadMultiplayer();
    RelayRecord packet;
    packet.setInt(1, 2).setInt(2, 1).setInt(7, 5);  // kind 7 is not offered by this panel
    gatherer().updateSendList(packet);
    // Key 1 gives two Gnolls and key 2 one Ogre, in key order. The five under key 7 are skipped,
    // so the size is 3 and not 8.
    ASSERT_EQ(gatherer().sendList.size(), 3u);
    EXPECT_EQ(gatherer().sendList[0]->name(), "Gnoll");
    EXPECT_EQ(gatherer().sendList[1]->name(), "Gnoll");
    EXPECT_EQ(gatherer().sendList[2]->name(), "Ogre");
    gatherer().updateSendList(RelayRecord());
    EXPECT_TRUE(gatherer().sendList.empty()) << "each packet replaces the list";
}

}  // namespace
}  // namespace kw::test
