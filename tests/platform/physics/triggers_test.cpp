// Trigger events: a body entering (and leaving) a trigger volume once per visit, in a fixed
// order, and never for destroyed, disabled or same-object colliders.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace kw::test {
namespace {

// Notes "<trigger object>/<label>: <other object>" for every body entering, and
// "... left: ..." for every body leaving.
class Doorbell : public Component, public TriggerExitListener {
public:
    static inline std::vector<std::string>* journal = nullptr;
    std::string label = "bell";
    void onTriggerEnter(Collider& other) override {
        journal->push_back(gameObject().name() + "/" + label + ": " + other.gameObject().name());
    }
    void onTriggerExit(Collider& other) override {
        journal->push_back(gameObject().name() + "/" + label +
                           " left: " + other.gameObject().name());
    }
};

// Destroys or disables the body that rang it, as a handler may.
class Bouncer : public Component {
public:
    bool destroyBody = true;
    void onTriggerEnter(Collider& other) override {
        if (destroyBody)
            engine().destroy(other.gameObject());
        else
            other.setEnabled(false);
    }
};

class TriggersTest : public PhysicsTest {
protected:
    TriggersTest() { Doorbell::journal = &journal; }
    ~TriggersTest() override { Doorbell::journal = nullptr; }

    // A trigger box with a doorbell.
    BoxCollider& gate(const std::string& name, glm::vec3 at, glm::vec3 size = {4, 4, 4}) {
        BoxCollider& c = crate(name, at, size);
        c.isTrigger = true;
        c.gameObject().addComponent<Doorbell>();
        return c;
    }
    // The journal's entries since the last call.
    std::vector<std::string> rung() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    std::vector<std::string> journal;
};

TEST_F(TriggersTest, ABodyEntersOncePerVisit) {
    gate("gate", {0, 0, 0});
    SphereCollider& minion = ball("minion", {0, 0, 0});  // appears inside
    engine.step();
    EXPECT_EQ(rung(), Names{"gate/bell: minion"});
    engine.step(3);
    EXPECT_EQ(rung(), Names{}) << "staying inside is not entering";
    minion.transform().setPosition({20, 0, 0});
    engine.step();
    EXPECT_EQ(rung(), Names{"gate/bell left: minion"});
    EXPECT_EQ(world.overlappingPairs(), 0u);
    minion.transform().setPosition({2.4f, 0, 0});  // touching the face from outside counts
    engine.step();
    EXPECT_EQ(rung(), Names{"gate/bell: minion"}) << "returning is entering again";
}

TEST_F(TriggersTest, ABodyWalkingThroughEntersOnce) {
    gate("gate", {0, 0, 30}, {60, 4, 2});
    SphereCollider& minion = ball("minion", {0, 0, 20});
    class Walk : public Component {
    public:
        void update() override {
            transform().setPosition(transform().position() + glm::vec3(0, 0, 0.25f));
        }
    };
    minion.gameObject().addComponent<Walk>();
    engine.step(80);  // from z = 20 to z = 40, through the gate
    EXPECT_EQ(rung(), (Names{"gate/bell: minion", "gate/bell left: minion"}));
}

TEST_F(TriggersTest, CallsComeInTriggerThenBodyCreationOrderToEveryEnabledComponent) {
    // Made so that position and creation order differ.
    BoxCollider& far = gate("gate A", {40, 0, 0});
    gate("gate B", {0, 0, 0});
    far.gameObject().addComponent<Doorbell>().label = "second bell";
    far.gameObject().addComponent<Doorbell>().label = "off";
    far.gameObject().getComponents<Doorbell>().back()->setEnabled(false);
    ball("m1", {41, 0, 0});
    ball("m2", {1, 0, 0});
    ball("m3", {39, 0, 0});
    ball("m4", {-1, 0, 0});
    engine.step();
    EXPECT_EQ(rung(), (Names{"gate A/bell: m1", "gate A/second bell: m1", "gate A/bell: m3",
                             "gate A/second bell: m3", "gate B/bell: m2", "gate B/bell: m4"}));
}

TEST_F(TriggersTest, LeavingOneGateForAnotherExitsBeforeEntering) {
    gate("west", {0, 0, 0});
    gate("east", {10, 0, 0});
    SphereCollider& m1 = ball("m1", {0, 0, 0});
    SphereCollider& m2 = ball("m2", {0, 0, 0});
    engine.step();
    rung();
    m2.transform().setPosition({10, 0, 0});
    m1.transform().setPosition({10, 0, 0});
    engine.step();
    EXPECT_EQ(rung(), (Names{"west/bell left: m1", "west/bell left: m2", "east/bell: m1",
                             "east/bell: m2"}));
}

TEST_F(TriggersTest, TriggersTouchingEachOtherOrTheirOwnObjectDoNotRing) {
    BoxCollider& g = gate("gate", {0, 0, 0});
    g.gameObject().addComponent<SphereCollider>();  // its own body, radius 0.5
    gate("other gate", {3.5f, 0, 0});               // overlaps the gate's box, not its body
    engine.step();
    EXPECT_EQ(rung(), Names{});
}

TEST_F(TriggersTest, DestroyedOrHiddenBodiesNeverEnter) {
    gate("gate", {0, 0, 0});
    SphereCollider& destroyed = ball("destroyed", {0, 0, 0});
    SphereCollider& body = ball("body only", {0, 0, 0});
    SphereCollider& disabled = ball("disabled", {0, 0, 0});
    ball("kept", {0, 0, 0});
    engine.destroy(destroyed.gameObject());  // this frame, before the trigger phase
    engine.destroy(body);                    // the collider alone, as a dying unit loses it
    disabled.setEnabled(false);
    engine.step();
    EXPECT_EQ(rung(), Names{"gate/bell: kept"});
    disabled.setEnabled(true);
    engine.step();
    EXPECT_EQ(rung(), Names{"gate/bell: disabled"}) << "found once it can be found";
    disabled.setEnabled(false);
    engine.step();
    EXPECT_EQ(rung(), Names{}) << "a body that can no longer be found does not leave";
}

TEST_F(TriggersTest, ABodyRemovedByAnEarlierHandlerIsNotPassedOn) {
    for (bool destroyBody : {true, false}) {
        BoxCollider& first = crate("bouncer", {0, 0, 0}, {4, 4, 4});
        first.isTrigger = true;
        first.gameObject().addComponent<Bouncer>().destroyBody = destroyBody;
        first.gameObject().addComponent<Doorbell>();  // after the bouncer on the same object
        gate("second gate", {0, 0, 0});
        ball("minion", {0, 0, 0});
        engine.step();
        EXPECT_EQ(rung(), Names{}) << destroyBody;
        for (GameObject* root : engine.liveRoots())
            engine.destroy(*root);
        engine.step();
    }
}

TEST_F(TriggersTest, DestroyingATriggerOrBodyMidOverlapDropsThePair) {
    BoxCollider& g = gate("gate", {0, 0, 0});
    SphereCollider& a = ball("a", {0, 0, 0});
    ball("b", {0, 0, 0});
    engine.step();
    EXPECT_EQ(rung(), (Names{"gate/bell: a", "gate/bell: b"}));
    EXPECT_EQ(world.overlappingPairs(), 2u);
    engine.destroy(a);
    engine.step();
    EXPECT_EQ(world.overlappingPairs(), 1u);
    engine.destroy(g.gameObject());
    engine.step();
    EXPECT_EQ(world.overlappingPairs(), 0u);
    gate("new gate", {0, 0, 0});
    engine.step();
    EXPECT_EQ(rung(), Names{"new gate/bell: b"}) << "and no calls for the destroyed ones";
}

}  // namespace
}  // namespace kw::test

namespace kw::test {
namespace {

TEST_F(TriggersTest, AGroundSizedTriggerTracksACrowdStandingOnItAlongsideSmallerOnes) {
    // The whole ground as one flat trigger, as the tap surface is, and a gate within it.
    BoxCollider& ground = gate("ground", {0, -0.5f, 0}, {400, 1, 600});
    gate("gate", {16, 1, 0});
    std::vector<SphereCollider*> crowd;
    for (int i = 0; i < 6; ++i)
        crowd.push_back(&ball(fmt::format("u{}", i), {static_cast<float>(i) * 8, 0.5f, 0}));
    engine.step();
    EXPECT_EQ(rung(),
              (std::vector<std::string>{"ground/bell: u0", "ground/bell: u1", "ground/bell: u2",
                                        "ground/bell: u3", "ground/bell: u4", "ground/bell: u5",
                                        "gate/bell: u2"}));
    engine.step(3);
    EXPECT_EQ(rung(), std::vector<std::string>{}) << "standing inside rings nothing more";
    // Two step off the ground, one walks into the gate, the rest stay.
    crowd[1]->transform().setPosition({8, 5, 0});
    crowd[4]->transform().setPosition({32, 5, 0});
    crowd[3]->transform().setPosition({17, 0.5f, 0});
    engine.step();
    EXPECT_EQ(rung(), (std::vector<std::string>{"ground/bell left: u1", "ground/bell left: u4",
                                                "gate/bell: u3"}));
    crowd[1]->transform().setPosition({8, 0.5f, 0});
    ground.setEnabled(false);
    engine.step();
    EXPECT_EQ(rung(), std::vector<std::string>{}) << "a disabled trigger drops its pairs";
    ground.setEnabled(true);
    engine.step();
    EXPECT_EQ(rung(),
              (std::vector<std::string>{"ground/bell: u0", "ground/bell: u1", "ground/bell: u2",
                                        "ground/bell: u3", "ground/bell: u5"}));
}

}  // namespace
}  // namespace kw::test
