// Units on the real lane: the waypoints from the portal to the King, leaks at the King, and
// whole waves fought by placed legionnaires.
#include <gtest/gtest.h>

#include <cmath>

#include "match/minion_spawner.h"
#include "match/way_points.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {
namespace {

class LaneTest : public UnitTest {
protected:
    WayPoints& trigger(int i) {
        return *object(fmt::format("/WayPoints/WayPoint{}", i)).getComponent<WayPoints>();
    }
    // Replaces the first wave of the scene's table.
    void firstWave(int amount, const std::string& templateName) {
        MinionSpawner::wave.at(0) = Minions{amount, engine().findTemplate(templateName)};
    }
    // A legionnaire on a slot of the build grid, as placement puts it there.
    BaseBehaviour& onSlot(const std::string& templateName, int slot) {
        GameObject& s = object(fmt::format("/BuildGrid/Slot{}", slot));
        GameObject& copy = engine().instantiate(*engine().findTemplate(templateName),
                                                s.transform().position(), {1, 0, 0, 0}, &s);
        return *copy.getComponent<BaseBehaviour>();
    }
    // Runs until the wave has ended or `seconds` have passed; the seconds used.
    double untilWaveEnds(double seconds) {
        const double start = engine().clock().time;
        while (flow().waveActive && engine().clock().time - start < seconds)
            engine().step();
        return engine().clock().time - start;
    }
};

TEST_F(LaneTest, EachTriggerAdvancesEachMinionOnceAndOnlyMinions) {
    ASSERT_EQ(trigger(0).wayPoints.size(), 5u);
    BaseBehaviour& grunt = place("Test Grunt", {104, 3, 20});
    // Spawned inside the first trigger: sent on toward waypoint 1, keeping its own x.
    engine().step();
    EXPECT_EQ(grunt.wayPointNumber, 1);
    EXPECT_EQ(grunt.nextWayPoint, glm::vec3(grunt.transform().position().x, 0, 130));
    EXPECT_NEAR(grunt.ownAgent->destination().z, 130, 0.5f);
    trigger(0).onTriggerEnter(*grunt.ownCollider);
    trigger(0).onTriggerEnter(*grunt.ownCollider);
    EXPECT_EQ(grunt.wayPointNumber, 1);
    // A legionnaire (also a mind-controlled minion) passes untouched.
    BaseBehaviour& footman = planted("Test Footman", {110, 0, 20});
    trigger(0).onTriggerEnter(*footman.ownCollider);
    EXPECT_EQ(footman.wayPointNumber, 0);
    // The next trigger takes it on once more; one beyond the last sends it nowhere.
    trigger(1).onTriggerEnter(*grunt.ownCollider);
    EXPECT_EQ(grunt.wayPointNumber, 2);
    EXPECT_FLOAT_EQ(grunt.nextWayPoint.z, 250);
    grunt.wayPointNumber = 4;
    const glm::vec3 before = grunt.nextWayPoint;
    trigger(4).onTriggerEnter(*grunt.ownCollider);
    EXPECT_EQ(grunt.wayPointNumber, 5);
    EXPECT_EQ(grunt.nextWayPoint, before);
}

TEST_F(LaneTest, OnlyTheLastWaypointSpreadsMinionsByAWholeOffsetOfMinusFifteenToFourteen) {
    int lowest = 100, highest = -100;
    for (int i = 0; i < 120; ++i) {
        BaseBehaviour& grunt = planted("Test Grunt", kOpenLane);
        grunt.wayPointNumber = 3;
        trigger(3).onTriggerEnter(*grunt.ownCollider);
        ASSERT_EQ(grunt.wayPointNumber, 4);
        const float offset = grunt.nextWayPoint.x - 35;
        EXPECT_EQ(offset, std::floor(offset));
        EXPECT_EQ(static_cast<int>(offset), trigger(3).randomInt);
        lowest = std::min(lowest, static_cast<int>(offset));
        highest = std::max(highest, static_cast<int>(offset));
        EXPECT_FLOAT_EQ(grunt.nextWayPoint.z, 472);
        engine().destroy(grunt.gameObject());
    }
    EXPECT_EQ(lowest, -15);
    EXPECT_EQ(highest, 14);
}

TEST_F(LaneTest, AMinionWalksTheWaypointsToTheKingAndDiesThereAsALeak) {
    BaseBehaviour& grunt = place("Test Grunt", {112, 3, 20});
    bank().MinionsLeft(1);
    const int gold = bank().gold;
    Ref<GameObject> body(grunt.gameObject());
    int passed = 0;
    for (int frame = 0; frame < 60 * 150 && body && !grunt.alreadyDiedOnce; ++frame) {
        engine().step();
        if (body) {
            ASSERT_LE(grunt.wayPointNumber, passed + 1) << "skipped a waypoint";
            passed = grunt.wayPointNumber;
        }
    }
    ASSERT_TRUE(body);
    EXPECT_TRUE(grunt.alreadyDiedOnce);
    EXPECT_EQ(passed, 5);
    EXPECT_EQ(flow().enemiesLeaked, 1);
    EXPECT_EQ(flow().enemiesKilled, 1);
    EXPECT_EQ(bank().gold - gold, 3 / 2 + 1);
    EXPECT_EQ(bank().minionsLeft, 0);
    EXPECT_LT(glm::distance(grunt.transform().position(), king().transform().position()), 14);
    EXPECT_LT(king().hitpoint, king().maxHitPoint + 1);
}

TEST_F(LaneTest, PlacedLegionnairesFightAWaveAndTheGridReturnsHealed) {
    startMatch();
    firstWave(8, "Test Grunt");
    for (int slot = 1; slot <= 4; ++slot)
        onSlot(slot % 2 ? "Test Footman" : "Test Archer", slot);
    engine().step();
    const int gold = bank().gold;
    startWaveNow();
    ASSERT_TRUE(flow().waveActive);
    std::vector<BaseBehaviour*> fighters;
    object("/BuildGrid").getComponentsInChildren<BaseBehaviour>(fighters);
    ASSERT_EQ(fighters.size(), 4u);
    std::vector<Ref<BaseBehaviour>> fought(fighters.begin(), fighters.end());
    bool hurt = false;
    const double start = engine().clock().time;
    while (flow().waveActive && engine().clock().time - start < 150) {
        engine().step();
        for (const auto& f : fought)
            hurt = hurt || (f && f->hitpoint < f->maxHitPoint);
    }
    EXPECT_FALSE(flow().waveActive);
    EXPECT_EQ(flow().enemiesKilled, 8);
    EXPECT_EQ(bank().minionsLeft, 0);
    EXPECT_TRUE(hurt) << "the minions never struck back";
    EXPECT_LT(flow().enemiesLeaked, 8) << "the legionnaires never fought";
    // Bounties: 3 a kill, 2 for a leak; the build phase then pays income and the award.
    EXPECT_GE(bank().gold - gold, 8 * 2);
    engine().advance(1);
    GameObject* grid = engine().findWithTag("buildGrid");
    ASSERT_NE(grid, nullptr);
    std::vector<BaseBehaviour*> returned;
    grid->getComponentsInChildren<BaseBehaviour>(returned);
    ASSERT_EQ(returned.size(), 4u);
    for (BaseBehaviour* unit : returned) {
        EXPECT_FLOAT_EQ(unit->hitpoint, unit->maxHitPoint);
        EXPECT_FALSE(unit->alreadyDiedOnce);
        EXPECT_LT(glm::distance(unit->transform().position(),
                                unit->gameObject().parent()->transform().position()),
                  0.01f);
    }
}

TEST_F(LaneTest, ANeglectedKingDiesAndEndsTheMatch) {
    startMatch();
    firstWave(12, "Test Brute");
    startWaveNow();
    GameObject& end = object("/Main UI/GameOverSinglePlayer");
    double start = engine().clock().time;
    while (!king().alreadyDiedOnce && engine().clock().time - start < 240)
        engine().step();
    EXPECT_TRUE(king().alreadyDiedOnce);
    EXPECT_TRUE(end.activeSelf());
    EXPECT_EQ(flow().enemiesKilled, flow().enemiesLeaked);
    EXPECT_EQ(bank().minionsLeft, 12 - flow().enemiesKilled);
    EXPECT_TRUE(flow().waveActive);
}

}  // namespace
}  // namespace kw::test

namespace kw::test {
namespace {

TEST_F(LaneTest, AWalkingMinionGoesAroundLegionnairesThatStandToFight) {
    // A staggered block of standing units across the lane, as a fight leaves them; they carry no
    // tag, so the minion does not stop to fight them and only has to get past.
    std::vector<BaseBehaviour*> standing;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 12; ++i) {
            BaseBehaviour& u =
                make("Test Footman", {84.0f + i * 4.5f + (row % 2) * 2.2f, 0, 320.0f + row * 3.0f});
            u.gameObject().setTag("Untagged");
            standing.push_back(&u);
        }
    engine().step();
    for (BaseBehaviour* u : standing)
        u->freeze();
    BaseBehaviour& grunt = place("Test Grunt", {111, 0, 290});
    grunt.nextWayPoint = {111, 0, 370};
    float closest = 100;
    for (int frame = 0; frame < 60 * 40 && grunt.transform().position().z < 360; ++frame) {
        engine().step();
        for (BaseBehaviour* u : standing)
            closest = std::min(
                closest, glm::distance(u->transform().position(), grunt.transform().position()));
    }
    EXPECT_GE(grunt.transform().position().z, 360);
    // Two radii of 0.5 touch at 1; steering keeps them about that far apart.
    EXPECT_GT(closest, 0.8f);
}

}  // namespace
}  // namespace kw::test
