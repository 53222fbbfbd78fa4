// The relay session component: events arrive on the main loop, in the frame's update.
#include <gtest/gtest.h>

#include "platform/backend/fake_relay_session.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/engine.h"

namespace kw {
namespace {

// Runs the relay session component inside a small engine with a fake session in place of the
// network. Calls such as connect and send go straight through to the session, while events coming
// back are held until the engine steps and then run as callbacks on the main loop. The fixture
// hands the fake over to the component and keeps a plain pointer to inject events and inspect what
// was sent. The final test leaves the component's own session in place instead.
class RelaySessionComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types must be registered with the engine before an object can be given
        // one.
        registerBackendComponents(engine.types());
        GameObject& manager = engine.createObject("NetworkManager");
        component = &manager.addComponent<RelaySessionComponent>();
        auto fake = std::make_unique<FakeRelaySession>();
        // Taken before the move, because the component owns the fake afterwards. The pointer is
        // valid only as long as the component lives.
        session = fake.get();
        component->useSession(std::move(fake));
        // One step after the swap lets the component settle in its first frame, so each test
        // starts with it running.
        engine.step();
    }
    Engine engine;
    RelaySessionComponent* component = nullptr;
    FakeRelaySession* session = nullptr;
};

TEST_F(RelaySessionComponentTest, EventsRunInTheNextUpdateInTheOrderTheyCame) {
    std::vector<std::string> seen;
    RelayCallbacks callbacks;
    callbacks.playerConnected = [&](int peer) {
        seen.push_back("connected " + std::to_string(peer));
    };
    callbacks.ready = [&](bool ready) { seen.push_back(ready ? "ready" : "not ready"); };
    callbacks.packet = [&](const RelayPacket& p) {
        seen.push_back("packet " + std::to_string(p.opCode) + " from " + std::to_string(p.sender));
    };
    // The callbacks capture the local list by reference, so the list has to outlive the steps that
    // run them.
    component->configure({"127.0.0.1", 7351, "token"}, callbacks);
    component->connect();
    EXPECT_TRUE(session->connected());
    EXPECT_EQ(session->record().accessToken, "token");

    // Three kinds of event are mixed to show that they share one order; separate queues per kind
    // could deliver the packet before the player.
    session->injectPlayerConnected(2);
    session->injectReady(true);
    RelayPacket packet;
    packet.opCode = 2;
    packet.sender = 2;
    session->injectPacket(packet);
    EXPECT_TRUE(seen.empty()) << "nothing runs outside the frame";
    engine.step();
    EXPECT_EQ(seen, (std::vector<std::string>{"connected 2", "ready", "packet 2 from 2"}));
}

TEST_F(RelaySessionComponentTest, SendsGoToTheSessionAndDestructionLeavesTheMatch) {
    component->connect();
    RelayRecord record;
    record.setString(1, "ready");
    component->send(4, DeliveryIntent::Reliable, record, {2});
    // No engine step comes before this check: only incoming events wait for the frame, outgoing
    // sends do not. These checks must also precede the destroy, which takes the fake with it.
    ASSERT_EQ(session->sent().size(), 1u);
    EXPECT_EQ(session->sent()[0].opCode, 4);
    EXPECT_EQ(session->sent()[0].targets, (std::vector<int>{2}));
    engine.destroy(component->gameObject());
    engine.step();
    // The fake went with its component; a real session's seat is given up in onDestroy.
    EXPECT_EQ(engine.find("NetworkManager"), nullptr);
}

// With no useSession call the component keeps its default session, which was never configured or
// connected. Stepping and destroying it must still work.
TEST(RelaySessionComponentRealTest, AnUnconnectedRealSessionGoesQuietly) {
    Engine engine;
    registerBackendComponents(engine.types());
    GameObject& manager = engine.createObject("NetworkManager");
    manager.addComponent<RelaySessionComponent>();
    engine.step(3);
    engine.destroy(manager);
    engine.step();
    EXPECT_EQ(engine.find("NetworkManager"), nullptr);
}

}  // namespace
}  // namespace kw
