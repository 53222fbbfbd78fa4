// Projectiles: the flight time fixed at launch, the hit on a target that moved, and targets or
// shooters that are gone when the flight ends.
#include <gtest/gtest.h>

#include "tests/units/unit_fixture.h"
#include "units/projectile_behaviour.h"

namespace kw::test {
namespace {

class ProjectileTest : public UnitTest {
protected:
    // An archer that shoots only when told to, and a target 25 units down the lane.
    void SetUp() override {
        UnitTest::SetUp();
        BaseBehaviour& a = make("Test Archer", kOpenLane);
        a.aggroRange = 0;
        a.baseDamage = 10;
        a.damagetype = DamageType::Chaos;
        a.projectileSpeed = 10;
        a.projectileYOffset = 0;
        BaseBehaviour& t = make("Test Grunt", kOpenLane + glm::vec3(0, 0, 25));
        t.aggroRange = 0;
        t.maxHitPoint = 1000;
        engine().step();
        a.ownAgent->setEnabled(false);
        t.ownAgent->setEnabled(false);
        archer = a;
        target = t;
    }
    // Frames until the target's hit points drop, at most `limit`.
    int framesUntilHit(int limit) {
        const float before = target->hitpoint;
        for (int f = 1; f <= limit; ++f) {
            engine().step();
            if (!target || target->hitpoint < before)
                return f;
        }
        return limit + 1;
    }
    Ref<BaseBehaviour> archer, target;
};

TEST_F(ProjectileTest, TheFlightTimeIsFixedAtLaunchAndCountsTheOffsetTwice) {
    struct Case {
        float yOffset;
        int moves;  // steps of 1/30 s while the float clock stays below the flight time
    } cases[] = {{0, 76}, {2, 78}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset y " << c.yOffset);
        archer->projectileYOffset = c.yOffset;
        archer->initiateProjectile(*target);
        ProjectileBehaviour& shot = *archer->projectileScript;
        EXPECT_FLOAT_EQ(shot.Damage(), 10);
        EXPECT_EQ(shot.Attacker(), &archer->gameObject());
        EXPECT_EQ(shot.legionnaire, archer);
        EXPECT_EQ(shot.gameObject().parent(), &object("/RandomStuff"));
        // Placed at the launch point plus the offset; timed from twice the offset.
        EXPECT_NEAR(shot.transform().position().y, kOpenLane.y + c.yOffset, 1e-4f);
        EXPECT_NEAR(shot.StartPos().y, kOpenLane.y + 2 * c.yOffset, 1e-4f);
        const int frames = framesUntilHit(400);
        EXPECT_EQ(shot.flightSteps(), c.moves);
        // Each step waits two frames; the hit comes with the step after the last move.
        EXPECT_EQ(frames, 2 * c.moves);
        EXPECT_FLOAT_EQ(target->maxHitPoint - target->hitpoint, 10);
        target->hitpoint = target->maxHitPoint;
    }
}

TEST_F(ProjectileTest, ATargetThatWalkedAwayIsStillHitAndTheShotEndsWhereItStood) {
    const glm::vec3 stood = target->transform().position();
    archer->initiateProjectile(*target);
    Ref<ProjectileBehaviour> shot = archer->projectileScript;
    target->transform().setPosition(stood + glm::vec3(6, 0, 4));
    ASSERT_LE(framesUntilHit(400), 2 * 76);
    EXPECT_FLOAT_EQ(target->maxHitPoint - target->hitpoint, 10);
    ASSERT_TRUE(shot);
    EXPECT_LT(glm::distance(shot->transform().position(), stood), 0.5f);
    // It lingers for its fade time and goes.
    engine().advance(0.25);
    EXPECT_FALSE(shot);
}

TEST_F(ProjectileTest, AGoneTargetTakesNothingAndAGoneShooterStillHitsInFull) {
    // The target dies and is destroyed in flight.
    archer->initiateProjectile(*target);
    Ref<ProjectileBehaviour> shot = archer->projectileScript;
    bank().MinionsLeft(2);
    kill(*target, nullptr);
    engine().advance(3);
    EXPECT_FALSE(target);
    EXPECT_FALSE(shot);
    EXPECT_EQ(bank().minionsLeft, 1);

    // A new target; the shooter is destroyed in flight: the hit has no attacker.
    BaseBehaviour& next = make("Test Grunt", kOpenLane + glm::vec3(0, 0, 25));
    next.aggroRange = 0;
    next.armortype = ArmorType::Unarmored;
    engine().step();
    next.ownAgent->setEnabled(false);
    target = next;
    archer->damagetype = DamageType::Normal;
    archer->initiateProjectile(next);
    engine().destroy(archer->gameObject());
    const float before = next.hitpoint;
    ASSERT_LE(framesUntilHit(400), 2 * 76);
    EXPECT_NEAR(before - next.hitpoint, 10 * 1.05f, 1e-4f);
}

TEST_F(ProjectileTest, RangedUnitsShootOnTheirOwnAndTheirShotsKill) {
    archer->aggroRange = 22;
    archer->projectileSpeed = 40;
    target->transform().setPosition(kOpenLane + glm::vec3(0, 0, 12));
    target->hitpoint = 30;
    bank().MinionsLeft(1);
    const int gold = bank().gold;
    engine().advance(5);
    EXPECT_FALSE(target && !target->alreadyDiedOnce);
    EXPECT_EQ(bank().gold - gold, 3);
    EXPECT_EQ(bank().minionsLeft, 0);
}

}  // namespace
}  // namespace kw::test
