// The unit loop: scans and targets, the attack cadence, reaching the King, standing still as an
// obstacle while attacking, and walking on afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {
namespace {

using BehaviourLoopTest = UnitTest;

// Each test puts units on open ground, lets the engine run for a stretch of simulated time, and
// then reads the fields the unit loop has written: target lists, closest target, attack state,
// agent, obstacle and hit points. Fighting pairs stand 1.5 apart, and the opponent's damage is set
// to 0 where the unit under test must survive. Tests that measure an exact distance switch the
// agent off, because a unit that can walk would close the gap itself.
TEST_F(BehaviourLoopTest, AStartedUnitFindsItsOwnBodiesAndScansByItsTag) {
    BaseBehaviour& footman = planted("Test Footman", kOpenLane);
    BaseBehaviour& other = planted("Test Footman", kOpenLane + glm::vec3(3, 0, 0));
    BaseBehaviour& near = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 5));
    BaseBehaviour& far = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 12));
    BaseBehaviour& outOfRange = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 40));
    EXPECT_EQ(footman.ownCollider, footman.gameObject().getComponent<Collider>());
    EXPECT_EQ(footman.navmeshobstacle, footman.gameObject().getComponent<NavObstacle>());
    EXPECT_FALSE(footman.navmeshobstacle->enabled());
    engine().advance(1.6);
    // Allies exclude the unit itself; enemies are those of the other tag within aggroRange.
    ASSERT_EQ(footman.legionnairesWithinRange.size(), 1u);
    EXPECT_EQ(footman.legionnairesWithinRange[0], &other.gameObject());
    // The grunts at 5 and 12 are in range and the one at 40 is not, which gives two entries with
    // the one at 5 as the closest.
    ASSERT_EQ(footman.minionsWithinRange.size(), 2u);
    EXPECT_EQ(footman.closestMinion, &near.gameObject());
    EXPECT_EQ(footman.closestMinionCollider, near.ownCollider);
    EXPECT_NEAR(footman.distanceToClosestMinion, 5, 1e-3f);
    EXPECT_EQ(near.closestLegionnaire, &footman.gameObject());
    // A unit of neither tag scans nothing and never finds a target.
    BaseBehaviour& stray = make("Test Grunt", kOpenLane + glm::vec3(0, 0, 6));
    // The tag has to change before the next step, because the unit starts in that step and would
    // otherwise start as a minion.
    stray.gameObject().setTag("Neutral");
    engine().step();
    stray.ownAgent->setEnabled(false);
    engine().advance(2);
    EXPECT_TRUE(stray.legionnairesWithinRange.empty());
    EXPECT_FALSE(stray.closestLegionnaire);
    EXPECT_FALSE(stray.isAttacking);
    (void)far;
    (void)outOfRange;
}

TEST_F(BehaviourLoopTest, EqualDistancesKeepTheTargetTheQueryReturnedFirst) {
    BaseBehaviour& footman = planted("Test Footman", kOpenLane);
    BaseBehaviour& first = planted("Test Grunt", kOpenLane + glm::vec3(4, 0, 0));
    // Both grunts are exactly 4 away, on opposite sides. A later candidate must be strictly nearer
    // to replace the current one; accepting equal distances would pick this grunt instead.
    planted("Test Grunt", kOpenLane + glm::vec3(-4, 0, 0));
    engine().advance(1);
    EXPECT_EQ(footman.closestMinion, &first.gameObject());
}

TEST_F(BehaviourLoopTest, AttacksFollowEachOtherEveryIntervalTimesMultiplierPlusATenth) {
    // attackSpeed is a time between blows, so a larger value means slower attacks: 2 x 1 + 0.1
    // gives 2.1 s, and 0.5 x 0.4 + 0.1 gives 0.3 s.
    struct Case {
        float attackSpeed;
        float multiplier;
        float interval;
    } cases[] = {{1, 1, 1.1f}, {1, 0.5f, 0.6f}, {2, 1, 2.1f}, {0.5f, 0.4f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "attackSpeed " << c.attackSpeed << " x " << c.multiplier);
        open();
        BaseBehaviour& footman = planted("Test Footman", kOpenLane);
        BaseBehaviour& dummy = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
        dummy.baseDamage = 0;
        dummy.armortype = ArmorType::Unarmored;
        // The dummy must outlast 12 s of blows. Near 1e6 a float moves in steps of 0.0625, so a
        // blow of 18.9 is taken off as about 18.875, which the 0.05 tolerance below allows for.
        dummy.hitpoint = dummy.maxHitPoint = 1e6f;
        footman.attackSpeed = c.attackSpeed;
        footman.bonusAttackSpeedMultiplier = c.multiplier;
        std::vector<double> hits;
        float last = dummy.hitpoint;
        for (int frame = 0; frame < 60 * 12; ++frame) {
            engine().step();
            if (dummy.hitpoint < last)
                hits.push_back(engine().clock().time);
            last = dummy.hitpoint;
        }
        ASSERT_GE(hits.size(), 4u);
        // A hit is noticed only at the end of a frame, so a measured gap can be off by a frame;
        // the tolerance is one and a half frames, 0.025 s.
        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_NEAR(hits[i] - hits[i - 1], c.interval, 1.5 / 60) << "hit " << i;
        // Each blow is the footman's damage through the table (Normal on Unarmored).
        EXPECT_NEAR((1e6f - dummy.hitpoint) / static_cast<float>(hits.size()), 18 * 1.05f, 0.05f);
        EXPECT_TRUE(footman.isAttacking);
        // navmeshActive is true while the unit stands as an obstacle, that is, while its agent is
        // off. Agent and obstacle swap places.
        EXPECT_TRUE(footman.navmeshActive);
        EXPECT_FALSE(footman.ownAgent->enabled());
        EXPECT_TRUE(footman.navmeshobstacle->enabled());
    }
}

TEST_F(BehaviourLoopTest, MinionsReachTheKingFromSixUnitsFurtherThanTheirRange) {
    // The King is hit from 7.5 but not from 8.5, which puts the grunt's own range between 1.5 and
    // 2.5 once the extra 6 is taken off. The last case shows that the extra does not apply to a
    // legionnaire.
    struct Case {
        const char* what;
        bool atKing;
        float distance;
        bool attacks;
    } cases[] = {{"King at 7.5", true, 7.5f, true},
                 {"King at 8.5", true, 8.5f, false},
                 {"legionnaire at 1.5", false, 1.5f, true},
                 {"legionnaire at 7.5", false, 7.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        glm::vec3 target = king().transform().position();
        if (!c.atKing)
            target = planted("Test Footman", kOpenLane).transform().position();
        BaseBehaviour& grunt = make("Test Grunt", target - glm::vec3(0, 0, c.distance));
        grunt.maxHitPoint = 1e6f;
        engine().step();
        // Without this the grunt would walk up to its target, and the cases that expect no attack
        // would fail.
        grunt.ownAgent->setEnabled(false);
        BaseBehaviour& king = this->king();
        king.attackRange = 0;  // the King holds still in this case
        engine().advance(3);
        EXPECT_EQ(grunt.isAttacking, c.attacks);
        if (c.atKing) {
            EXPECT_EQ(king.hitpoint < king.maxHitPoint, c.attacks);
        }
    }
}

TEST_F(BehaviourLoopTest, AMeleeBlowLandsOnTheTargetOfTheMomentAndNotOnADeadOne) {
    BaseBehaviour& footman = planted("Test Footman", kOpenLane);
    BaseBehaviour& grunt = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    grunt.baseDamage = 0;
    grunt.hitpoint = grunt.maxHitPoint = 1e6f;
    // Wait for the first swing, then kill the target during its 0.3 s.
    Animator& animator = *footman.ownAnimator;
    int frames = 0;
    // Either of two swings may come first, so both triggers are watched. The limit of 600 frames
    // turns a missing swing into a failure instead of an endless loop.
    while (!animator.isTriggerSet("attack1") && !animator.isTriggerSet("attack2") && frames < 600) {
        engine().step();
        ++frames;
    }
    ASSERT_LT(frames, 600);
    // The count is set just before the kill, so 4 afterwards means the death was counted once; a
    // second count from the late blow would leave 3.
    bank().MinionsLeft(5);
    kill(grunt, nullptr);
    const float after = grunt.hitpoint;
    // The blow would land within 0.3 s; the body stays for 1 s after the death.
    engine().advance(0.8);
    EXPECT_FLOAT_EQ(grunt.hitpoint, after);
    EXPECT_EQ(bank().minionsLeft, 4);
    engine().advance(1.5);
    EXPECT_FALSE(footman.isAttacking);
}

TEST_F(BehaviourLoopTest, AStunnedUnitDoesNotAttack) {
    BaseBehaviour& footman = planted("Test Footman", kOpenLane);
    BaseBehaviour& grunt = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    grunt.baseDamage = 0;
    grunt.hitpoint = grunt.maxHitPoint = 1e6f;
    footman.froozen = true;
    engine().advance(3);
    EXPECT_FLOAT_EQ(grunt.hitpoint, 1e6f);
    // The second half is the control: the same pair at the same distance does fight once the stun
    // is lifted, so the stun alone held the blows back.
    footman.froozen = false;
    engine().advance(3);
    EXPECT_LT(grunt.hitpoint, 1e6f);
}

TEST_F(BehaviourLoopTest, WalkingOnGrowsTheRadiusBackAndAnotherStopKeepsTheFullRadius) {
    BaseBehaviour& footman = planted("Test Footman", kOpenLane);
    NavAgent& agent = *footman.ownAgent;
    ASSERT_FLOAT_EQ(agent.radius, 0.5f);
    footman.freeze();
    EXPECT_TRUE(footman.navmeshActive);
    EXPECT_FALSE(agent.enabled());
    EXPECT_TRUE(footman.navmeshobstacle->enabled());
    // The obstacle goes and the radius drops to 0.2 as soon as this returns, while the agent is
    // only required to be back 0.05 s later.
    footman.unfreeze();
    EXPECT_FALSE(footman.navmeshActive);
    EXPECT_FLOAT_EQ(agent.radius, 0.2f);
    EXPECT_FALSE(footman.navmeshobstacle->enabled());
    engine().advance(0.05);
    EXPECT_TRUE(agent.enabled());
    engine().advance(0.25);
    // Half grown, it stops and walks on again: it still grows back to its full radius.
    ASSERT_LT(agent.radius, 0.5f);
    footman.freeze();
    footman.unfreeze();
    // The radius is still below 0.5 at this second stop. Taking the current value as the new
    // target would leave the unit a little thinner after each interrupted walk.
    EXPECT_FLOAT_EQ(footman.targetRadius, 0.5f);
    engine().advance(3);
    EXPECT_NEAR(agent.radius, 0.5f, 0.051f);
    // Growth may overshoot slightly but must not stop short, so together the two checks accept 0.5
    // to 0.551.
    EXPECT_GE(agent.radius, 0.5f);
}

TEST_F(BehaviourLoopTest, ALegionnaireThatSeesAMinionSendsTheIdleOnesTowardThePortal) {
    BaseBehaviour& hunter = place("Test Footman", kOpenLane);
    BaseBehaviour& idle = place("Test Footman", kOpenLane + glm::vec3(20, 0, 30));
    // The grunt is about 12.8 from the hunter but about 48 from the idle unit, so only the hunter
    // can see it.
    planted("Test Grunt", kOpenLane + glm::vec3(-10, 0, -8)).baseDamage = 0;
    // No minions left: nobody moves.
    engine().advance(1.5);
    EXPECT_FALSE(flow().legionniareAggro);
    EXPECT_NEAR(hunter.transform().position().z, kOpenLane.z, 0.01f);
    bank().MinionsLeft(1);
    engine().advance(1.5);
    EXPECT_TRUE(flow().legionniareAggro);
    EXPECT_EQ(idle.closestMinion, nullptr);
    // The idle unit has no target of its own, so its goal lies far down the lane toward lower z,
    // whereas the hunter heads for the grunt itself.
    EXPECT_LT(idle.goTowards.z, idle.transform().position().z - 45);
    EXPECT_LT(idle.transform().position().z, kOpenLane.z + 30 - 1);
    EXPECT_LT(glm::distance(hunter.goTowards, kOpenLane + glm::vec3(-10, 0, -8)), 0.5f);
}

}  // namespace
}  // namespace kw::test
