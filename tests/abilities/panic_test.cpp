// The panic key: a unit that carries Panic moves under its home at start, runs there while P is
// held and is removed on arrival; what its leaving does to the wave, the ledger and the panel.
#include <gtest/gtest.h>

#include "abilities/panic.h"
#include "match/click_handler.h"
#include "match/send_list.h"
#include "platform/anim/animator.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {
namespace {

// Far enough from the grid, the portal and each other that nobody fights.
constexpr glm::vec3 kHomeOffset{0.0f, 0.0f, 20.0f};

class PanicTest : public UnitTest {
protected:
    GameObject& makeHome(glm::vec3 at) {
        GameObject& home = engine().createObject("Test Refuge");
        home.transform().setPosition(at);
        return home;
    }
    // A unit of `templateName` at `at` whose Panic runs to `home`, started.
    BaseBehaviour& withHome(const std::string& templateName, glm::vec3 at, GameObject* home) {
        BaseBehaviour& unit = make(templateName, at);
        unit.gameObject().getComponent<Panic>()->home = home;
        engine().step();
        return unit;
    }
    void holdP() { engine().input().keyPress("P"); }
    void releaseP() { engine().input().keyRelease("P"); }
    bool running(BaseBehaviour& unit) {
        return unit.gameObject().getComponent<Animator>()->getBool("run");
    }
    // Steps until `unit` is gone or `seconds` have passed; true when it was removed.
    bool removedWithin(Ref<BaseBehaviour> unit, double seconds) {
        for (double t = 0; t < seconds && unit; t += 1.0 / 60)
            engine().step();
        return !unit;
    }
};

TEST_F(PanicTest, AUnitMovesUnderItsHomeAndRunsThereOnlyWhileTheKeyIsHeld) {
    GameObject& home = makeHome(kOpenLane + kHomeOffset);
    BaseBehaviour& unit = withHome("Test Panic Footman", kOpenLane, &home);
    EXPECT_EQ(unit.gameObject().parent(), &home);
    EXPECT_NEAR(glm::distance(unit.transform().position(), kOpenLane), 0, 1e-4f)
        << "it keeps its place in the world";

    engine().advance(3);  // no key: it stays
    EXPECT_NEAR(glm::distance(unit.transform().position(), kOpenLane), 0, 0.05f);
    EXPECT_FALSE(running(unit));

    holdP();
    engine().step(30);
    EXPECT_TRUE(running(unit));
    EXPECT_EQ(unit.gameObject().getComponent<Panic>()->runningRoutines(), 1)
        << "one run, however many frames the key is held";
    EXPECT_LT(glm::distance(unit.transform().position(), home.transform().position()), 19.5f);
    Ref<BaseBehaviour> kept(unit);
    EXPECT_TRUE(removedWithin(kept, 10));
    releaseP();
}

TEST_F(PanicTest, LettingGoOfTheKeyDoesNotRemoveTheUnitWhereverItStopsNext) {
    GameObject& home = makeHome(kOpenLane + kHomeOffset);
    BaseBehaviour& unit = withHome("Test Panic Footman", kOpenLane, &home);
    holdP();
    engine().step(20);
    releaseP();
    // Its own walk takes the agent elsewhere: the run home is over, the unit stays.
    unit.ownAgent->setDestination(kOpenLane + glm::vec3(4, 0, 0));
    engine().advance(4);
    ASSERT_TRUE(Ref<BaseBehaviour>(unit));
    EXPECT_NEAR(glm::distance(unit.transform().position(), unit.ownAgent->destination()), 0, 1e-4f);
    EXPECT_FALSE(unit.gameObject().isPendingDestroy());

    // A minion's own walk, held for the run, takes it back to its waypoint.
    // Far from the footman, or the two would fight.
    const glm::vec3 apart = kOpenLane + glm::vec3(0, 0, -80);
    BaseBehaviour& minion = withHome("Test Panic Grunt", apart, &makeHome(apart + kHomeOffset));
    minion.nextWayPoint = apart + glm::vec3(0, 0, -10);
    engine().advance(1);
    const glm::vec3 waypoint = minion.ownAgent->destination();
    ASSERT_NEAR(glm::distance(waypoint, minion.nextWayPoint), 0, 1e-3f);
    holdP();
    engine().step(20);
    EXPECT_GT(glm::distance(minion.ownAgent->destination(), waypoint), 1.0f) << "it runs home";
    releaseP();
    engine().advance(2);
    EXPECT_NEAR(glm::distance(minion.ownAgent->destination(), waypoint), 0, 1e-3f);
}

// Content that gives the component nothing sound to do: it does nothing, and the unit is left
// as it was.
TEST_F(PanicTest, WithoutAUsableHomeOrAfterDeathTheKeyDoesNothing) {
    enum class Fault { NoHome, HomeInsideItself, Dead };
    for (Fault fault : {Fault::NoHome, Fault::HomeInsideItself, Fault::Dead}) {
        SCOPED_TRACE(static_cast<int>(fault));
        open();
        BaseBehaviour& unit = make("Test Panic Footman", kOpenLane);
        GameObject* parent = unit.gameObject().parent();
        Panic& panic = *unit.gameObject().getComponent<Panic>();
        if (fault == Fault::HomeInsideItself) {
            GameObject& inside = engine().createObject("Pocket", &unit.gameObject());
            panic.home = &inside;
        } else if (fault == Fault::Dead) {
            panic.home = &makeHome(kOpenLane + kHomeOffset);
        }
        engine().step();
        if (fault == Fault::Dead) {
            kill(unit, nullptr);
            engine().step();
        } else {
            EXPECT_EQ(unit.gameObject().parent(), parent);
        }
        holdP();
        engine().advance(5);
        releaseP();
        ASSERT_TRUE(Ref<BaseBehaviour>(unit));
        EXPECT_FALSE(unit.gameObject().isPendingDestroy());
        EXPECT_FALSE(running(unit));
        EXPECT_NEAR(glm::distance(unit.transform().position(), kOpenLane), 0, 0.05f);
    }
}

// A minion that runs off leaves the wave's count without paying a bounty, and the last one to
// go ends the wave as the last death would.
TEST_F(PanicTest, AMinionThatRunsHomeLeavesTheCountAndTheLastEndsTheWave) {
    startMatch();
    startWaveNow();
    engine().advance(12);  // the wave's own minions are out; take them off the lane
    GameObject& alive = object("/MinionsAlive");
    for (int i = 0; i < alive.childCount(); ++i)
        engine().destroy(*alive.child(i));
    engine().step();
    GameObject& home = makeHome(kOpenLane + kHomeOffset);
    BaseBehaviour& first = withHome("Test Panic Grunt", kOpenLane, &home);
    BaseBehaviour& second = withHome("Test Panic Grunt", kOpenLane + glm::vec3(3, 0, 0), &home);
    first.ownAgent->setEnabled(false);  // only the second runs at first
    bank().MinionsLeft(2);
    const int gold = bank().Gold();
    holdP();
    Ref<BaseBehaviour> runner(second);
    ASSERT_TRUE(removedWithin(runner, 12));
    EXPECT_EQ(bank().MinionsLeft(), 1);
    EXPECT_EQ(bank().Gold(), gold) << "no bounty for a minion that ran off";
    EXPECT_TRUE(flow().waveActive);

    first.ownAgent->setEnabled(true);
    Ref<BaseBehaviour> last(first);
    ASSERT_TRUE(removedWithin(last, 12));
    releaseP();
    EXPECT_EQ(bank().MinionsLeft(), 0);
    engine().advance(1);
    EXPECT_FALSE(flow().waveActive) << "the wave is over";
}

TEST_F(PanicTest, TheInfoPanelLetsGoOfAUnitThatRanOff) {
    GameObject& home = makeHome(kOpenLane + kHomeOffset);
    BaseBehaviour& unit = withHome("Test Panic Footman", kOpenLane, &home);
    ClickHandler& panel = *object("/ClickHandler").getComponent<ClickHandler>();
    panel.ChangeInfoTarget(unit);
    engine().step();
    ASSERT_TRUE(panel.statsUpdate);
    holdP();
    ASSERT_TRUE(removedWithin(Ref<BaseBehaviour>(unit), 10));
    releaseP();
    EXPECT_FALSE(panel.statsUpdate);
    EXPECT_EQ(panel.ClickedTarget(), nullptr);
}

// The shipped hirelings: the kobolds carry Panic, with the camp by the portal as their home.
TEST_F(PanicTest, TheShippedKoboldsRunBackToTheirCampAndLeaveTheWave) {
    SendList& sends = *object("/Main UI/SendOverlay").getComponent<SendList>();
    GameObject& camp = object("/Mercenaries/Camp");
    std::vector<std::string> panicky;
    for (const Ref<GameObject>& m : sends.sendList)
        if (const Panic* p = m->getComponent<Panic>()) {
            EXPECT_EQ(p->home.get(), &camp) << m->name();
            panicky.push_back(m->name());
        }
    ASSERT_EQ(panicky, std::vector<std::string>{"Hired Kobold"});
    startMatch();
    sends.AddSend(sends.sendList[1]);
    sends.AddSend(sends.sendList[1]);
    startWaveNow();
    engine().advance(12);
    std::vector<Ref<GameObject>> kobolds;
    for (GameObject* m : engine().findAllWithTag("Minion"))
        if (m->name() == "Hired Kobold") {
            EXPECT_EQ(m->parent(), &camp);
            kobolds.emplace_back(*m);
        }
    ASSERT_EQ(kobolds.size(), 2u);
    const int left = bank().MinionsLeft();
    holdP();
    for (int f = 0; f < 60 * 30 && (kobolds[0] || kobolds[1]); ++f)
        engine().step();
    releaseP();
    EXPECT_FALSE(kobolds[0]);
    EXPECT_FALSE(kobolds[1]);
    EXPECT_EQ(bank().MinionsLeft(), left - 2);
}

}  // namespace
}  // namespace kw::test
