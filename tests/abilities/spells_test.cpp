// The cone of fire, the rain of fire, the stomp and the smite against minions on the lane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "abilities/damage_cone.h"
#include "abilities/rain_of_fire.h"
#include "abilities/smite.h"
#include "abilities/stomp.h"
#include "tests/abilities/spell_fixture.h"

namespace kw::test {
namespace {

// Magic against the targets' unarmoured bodies.
constexpr float kMagicOnUnarmored = 1.05f;

int hitsTaken(const BaseBehaviour& unit, float perHit) {
    return static_cast<int>(std::lround((unit.maxHitPoint - unit.hitpoint) / perHit));
}

using ConeTest = SpellTest;

TEST_F(ConeTest, EachMinionInsideTheFiveBoxesIsHitOnceAndNoneOutside) {
    struct Spot {
        float x, ahead;
        bool inside;
    };
    struct Case {
        float scale;
        std::vector<Spot> spots;
    } cases[] = {
        {1,
         {{0, 1.5f, true},      // where boxes 1 and 2 overlap: hit once
          {0, 3, true},         // box 2
          {2.5f, 6.5f, true},   // edge of box 3
          {0, 13, true},        // box 4
          {5, 23.5f, true},     // box 5
          {0, 29.8f, true},     // its far end
          {0, -2.5f, false},    // behind the caster
          {2.6f, 2.5f, false},  // beside box 2
          {8, 23.5f, false},    // beside box 5
          {0, 31, false}}},     // beyond the cone
        {2,
         {{0, -0.8f, true},  // box 1 grows around its centre one unit ahead, so reaches behind
          {0, 6, true},
          {12, 47, true},
          {0, 59, true},
          {0, -3.6f, false},
          {14, 26, false},
          {0, 61, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        open();
        std::vector<Ref<BaseBehaviour>> targets;
        for (const Spot& s : c.spots)
            targets.emplace_back(target(kOpenLane + glm::vec3(s.x, 0, s.ahead)));
        BaseBehaviour& mage = make("Spell Cone Mage", kOpenLane);
        DamageCone& cone = ability<DamageCone>(mage);
        cone.scale = c.scale;
        engine().step();
        mage.ownAgent->setEnabled(false);
        EXPECT_FLOAT_EQ(mage.time, -0.5f);
        EXPECT_TRUE(triggered(mage, "spell1"));
        engine().advance(0.5);
        for (size_t i = 0; i < c.spots.size(); ++i) {
            SCOPED_TRACE(::testing::Message()
                         << "at x " << c.spots[i].x << ", " << c.spots[i].ahead << " ahead");
            EXPECT_EQ(hitsTaken(*targets[i], 50 * kMagicOnUnarmored), c.spots[i].inside ? 1 : 0);
        }
    }
}

TEST_F(ConeTest, TheSweepHitsTheBodiesOfTheCastBoxByBoxAndThenWaitsItsCooldown) {
    BaseBehaviour& nearest = target(kOpenLane + glm::vec3(0, 0, 2));
    BaseBehaviour& far = target(kOpenLane + glm::vec3(0, 0, 25));
    BaseBehaviour& mage = planted("Spell Cone Mage", kOpenLane);
    const float perHit = 50 * kMagicOnUnarmored;
    // Box 1 at once, box 5 0.2 s later.
    EXPECT_EQ(hitsTaken(nearest, perHit), 1);
    EXPECT_EQ(hitsTaken(far, perHit), 0);
    // A minion walking into box 4 before its turn is not in this cast.
    BaseBehaviour& latecomer = target(kOpenLane + glm::vec3(0, 0, 12));
    GameObject* effect = engine().find("Spell Cone Effect");
    ASSERT_NE(effect, nullptr);
    engine().advance(0.25);
    EXPECT_EQ(hitsTaken(far, perHit), 1);
    EXPECT_EQ(hitsTaken(latecomer, perHit), 0);
    // The effect moves ahead and grows, and goes after 0.4 s.
    EXPECT_GT(effect->transform().position().z, mage.transform().position().z + 2);
    EXPECT_GT(effect->transform().localScale().x, 1.5f);
    engine().advance(0.25);
    EXPECT_EQ(engine().find("Spell Cone Effect"), nullptr);
    // The next cast follows the cooldown of 3 s, and hits the latecomer too.
    engine().advance(2.5);
    EXPECT_EQ(hitsTaken(nearest, perHit), 1);
    engine().advance(0.5);
    EXPECT_EQ(hitsTaken(nearest, perHit), 2);
    EXPECT_EQ(hitsTaken(latecomer, perHit), 1);
}

TEST_F(ConeTest, ADisabledConeWaitsToBeEnabledAndAMinionOutOfReachIsNotCastAt) {
    BaseBehaviour& distant = target(kOpenLane + glm::vec3(0, 0, 14));  // attack range is 12
    BaseBehaviour& mage = make("Spell Cone Mage", kOpenLane);
    ability<DamageCone>(mage).setEnabled(false);  // as the King's, before its spell is bought
    engine().step();
    mage.ownAgent->setEnabled(false);
    BaseBehaviour& near = target(kOpenLane + glm::vec3(0, 0, 3));
    engine().advance(3);
    EXPECT_FLOAT_EQ(near.hitpoint, near.maxHitPoint);
    ability<DamageCone>(mage).setEnabled(true);
    engine().advance(0.5);
    EXPECT_EQ(hitsTaken(near, 50 * kMagicOnUnarmored), 1);
    EXPECT_EQ(hitsTaken(distant, 50 * kMagicOnUnarmored), 1);  // in box 4 all the same

    // With the near one gone, the distant one is out of reach: no cast.
    bank().MinionsLeft(1);  // the last of the count, so the mage stays where it is
    kill(near, nullptr);
    engine().advance(6);
    EXPECT_EQ(hitsTaken(distant, 50 * kMagicOnUnarmored), 1);
    EXPECT_NEAR(ability<DamageCone>(mage).distance, 14, 0.01f);
}

using RainTest = SpellTest;

TEST_F(RainTest, ARainTicksDurationPlusOneTimesASecondApartAndItsEffectGoesThreeSecondsLater) {
    BaseBehaviour& first = target(kOpenLane + glm::vec3(0, 0, 6));
    BaseBehaviour& beside = target(kOpenLane + glm::vec3(3, 0, 6));
    BaseBehaviour& outside = target(kOpenLane + glm::vec3(0, 0, 12.5f));
    planted("Spell Rain Mage", kOpenLane);
    const double start = now();
    GameObject* effect = engine().find("Spell Rain Effect");
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(glm::distance(effect->transform().position(), first.transform().position()), 0,
                1e-4f);
    // The template's own rotation is kept.
    EXPECT_NEAR(effect->transform().eulerAngles().x, 90, 0.01f);

    std::vector<double> ticks;
    float last = first.hitpoint;
    EXPECT_FLOAT_EQ(last, first.maxHitPoint - 10 * kMagicOnUnarmored);  // the first is at once
    ticks.push_back(0);
    double effectLastSeen = 0;
    while (now() - start < 11.5) {
        engine().step();
        if (first.hitpoint < last)
            ticks.push_back(now() - start);
        last = first.hitpoint;
        if (engine().find("Spell Rain Effect"))
            effectLastSeen = now() - start;
    }
    ASSERT_EQ(ticks.size(), 4u);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i], static_cast<double>(i), 0.02);
    EXPECT_EQ(hitsTaken(beside, 10 * kMagicOnUnarmored), 4);
    EXPECT_EQ(hitsTaken(outside, 10 * kMagicOnUnarmored), 0);
    EXPECT_NEAR(effectLastSeen, 6, 0.05);
    // The cooldown of 8 s follows the second after the last tick.
    engine().advance(0.6);
    EXPECT_EQ(hitsTaken(first, 10 * kMagicOnUnarmored), 5);
}

TEST_F(RainTest, TheRainStaysOnTheSpotWhereItsTargetStood) {
    BaseBehaviour& first = target(kOpenLane + glm::vec3(0, 0, 6));
    planted("Spell Rain Mage", kOpenLane);
    engine().advance(0.5);
    first.transform().setPosition(kOpenLane + glm::vec3(0, 0, 30));
    BaseBehaviour& newcomer = target(kOpenLane + glm::vec3(1, 0, 6));
    engine().advance(3.2);
    EXPECT_EQ(hitsTaken(first, 10 * kMagicOnUnarmored), 1);
    EXPECT_EQ(hitsTaken(newcomer, 10 * kMagicOnUnarmored), 3);
}

TEST_F(RainTest, ACasterThatDiesMidRainStopsAtOnceAndItsEffectGoesTooLater) {
    BaseBehaviour& first = target(kOpenLane + glm::vec3(0, 0, 6));
    BaseBehaviour& mage = planted("Spell Rain Mage", kOpenLane);
    const double start = now();
    // Dies in the last frame before its third tick: the removal of its abilities takes effect
    // at the end of the next frame, but their routines stop now.
    while (now() - start < 2 - 1.5 / 60)
        engine().step();
    EXPECT_EQ(hitsTaken(first, 10 * kMagicOnUnarmored), 2);
    kill(mage, &first.gameObject());
    engine().step();
    EXPECT_EQ(hitsTaken(first, 10 * kMagicOnUnarmored), 2);
    EXPECT_EQ(mage.gameObject().getComponent<RainOfFire>(), nullptr);
    engine().advance(1.3);
    EXPECT_NE(engine().find("Spell Rain Effect"), nullptr);
    engine().advance(0.3);
    EXPECT_EQ(engine().find("Spell Rain Effect"), nullptr);
    engine().advance(3);
    EXPECT_EQ(hitsTaken(first, 10 * kMagicOnUnarmored), 2);
}

class StompTest : public SpellTest {
protected:
    // A stomper with one minion to hit, one more within its radius and one beyond it.
    void SetUp() override {
        SpellTest::SetUp();
        hit = target(kOpenLane + glm::vec3(0, 0, 1.5f), 1e5f);
        near = target(kOpenLane + glm::vec3(3.5f, 0, 0), 1e5f);
        far = target(kOpenLane + glm::vec3(0, 0, -7), 1e5f);
    }
    BaseBehaviour& stomper(float chance, float radius = 5) {
        BaseBehaviour& unit = make("Spell Stomper", kOpenLane);
        Stomp& stomp = ability<Stomp>(unit);
        stomp.chanceToStomp = chance;
        stomp.stompRadius = radius;
        engine().step();
        unit.ownAgent->setEnabled(false);
        return unit;
    }
    // Runs `seconds` and returns the game times at which the stomp became busy.
    std::vector<double> stompsDuring(Stomp& stomp, double seconds) {
        std::vector<double> at;
        const double end = now() + seconds;
        bool before = stomp.alreadyStomped;
        while (now() < end) {
            engine().step();
            if (stomp.alreadyStomped && !before)
                at.push_back(now());
            before = stomp.alreadyStomped;
        }
        return at;
    }
    Ref<BaseBehaviour> hit, near, far;
};

TEST_F(StompTest, AStompHitsAndFreezesEveryEnemyInItsRadiusUntilItsDurationEnds) {
    BaseBehaviour& unit = stomper(1);
    Stomp& stomp = ability<Stomp>(unit);
    EXPECT_EQ(unit.stompScript, &stomp);
    // The first hit follows the scan that measures the distance to the target.
    std::vector<double> stomps = stompsDuring(stomp, 2.5);
    ASSERT_EQ(stomps.size(), 1u);
    const double at = stomps[0];
    // The stomp's 15 Chaos on each victim (the one struck takes the melee hits besides).
    EXPECT_GE(hit->maxHitPoint - hit->hitpoint, 10 * 1.05f + 15);
    EXPECT_FLOAT_EQ(near->maxHitPoint - near->hitpoint, 15);
    EXPECT_FLOAT_EQ(far->hitpoint, far->maxHitPoint);
    EXPECT_TRUE(hit->froozen);
    EXPECT_TRUE(near->froozen);
    EXPECT_FALSE(far->froozen);
    EXPECT_FLOAT_EQ(unit.time, 0);
    EXPECT_EQ(named("Spell Stun Effect").size(), 2u);
    EXPECT_EQ(named("Spell Stomp Effect").size(), 1u);
    // Freed, and the effects gone, when the 2 s have passed.
    engine().advance(at + 1.95 - now());
    EXPECT_TRUE(near->froozen);
    engine().advance(0.1);
    EXPECT_FALSE(near->froozen);
    EXPECT_FALSE(hit->froozen);
    EXPECT_TRUE(named("Spell Stun Effect").empty());
    EXPECT_TRUE(named("Spell Stomp Effect").empty());
}

TEST_F(StompTest, TheNextStompComesWithAMeleeHitAfterTheFreezeHasEndedNotBefore) {
    struct Case {
        const char* what;
        float radius;
    } cases[] = {{"with victims", 5}, {"with no victim in reach", 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseBehaviour& unit = stomper(1, c.radius);
        Stomp& stomp = ability<Stomp>(unit);
        const std::vector<double> stomps = stompsDuring(stomp, 9);
        // Hits 1.1 s apart and a 2 s freeze: a stomp on every second or third hit.
        ASSERT_GE(stomps.size(), 3u);
        for (size_t i = 1; i < stomps.size(); ++i) {
            EXPECT_GE(stomps[i] - stomps[i - 1], 2.0);
            EXPECT_LT(stomps[i] - stomps[i - 1], 2.0 + 1.15);
        }
        engine().destroy(unit.gameObject());
        engine().advance(2.5);
    }
}

TEST_F(StompTest, AFailedRollLeavesTheNextHitFreeToRoll) {
    BaseBehaviour& unit = stomper(0);
    Stomp& stomp = ability<Stomp>(unit);
    EXPECT_TRUE(stompsDuring(stomp, 3.5).empty());
    EXPECT_FALSE(near->froozen);
    stomp.chanceToStomp = 1;
    // The next hit lands within an attack interval and rolls 0.3 s later.
    EXPECT_EQ(stompsDuring(stomp, 1.5).size(), 1u);
    EXPECT_TRUE(near->froozen);
}

TEST_F(StompTest, VictimsOfAStomperThatDiesAreFreedAtOnce) {
    BaseBehaviour& unit = stomper(1);
    Stomp& stomp = ability<Stomp>(unit);
    ASSERT_EQ(stompsDuring(stomp, 2.5).size(), 1u);
    EXPECT_TRUE(hit->froozen);
    EXPECT_TRUE(near->froozen);
    // Its unfreeze routines go with its component; nobody may stay frozen for good.
    kill(unit, nullptr);
    engine().step();
    EXPECT_EQ(unit.gameObject().getComponent<Stomp>(), nullptr);
    EXPECT_FALSE(hit->froozen);
    EXPECT_FALSE(near->froozen);
}

TEST_F(StompTest, AMinionStompsTheLegionnairesAroundItAndTheDeadStayFrozen) {
    engine().destroy(hit->gameObject());
    BaseBehaviour& footman = planted("Spell Wolf", kOpenLane + glm::vec3(0, 0, 1.5f));
    footman.baseDamage = 0;
    footman.maxHitPoint = footman.hitpoint = 1e5f;
    BaseBehaviour& frail = planted("Spell Wolf", kOpenLane + glm::vec3(-3.5f, 0, 0));
    frail.baseDamage = 0;
    frail.hitpoint = 10;  // the stomp's 15 kills it
    BaseBehaviour& ogre = planted("Spell Stomping Ogre", kOpenLane);
    const std::vector<double> stomps = stompsDuring(ability<Stomp>(ogre), 2.5);
    ASSERT_EQ(stomps.size(), 1u);
    EXPECT_TRUE(footman.froozen);
    EXPECT_TRUE(frail.alreadyDiedOnce);
    EXPECT_FALSE(near->froozen);  // a minion does not stomp its own side
    EXPECT_FLOAT_EQ(near->hitpoint, near->maxHitPoint);
    // The freeze ends for the living; the dead stay frozen.
    engine().advance(stomps[0] + 2.05 - now());
    EXPECT_FALSE(footman.froozen);
    EXPECT_TRUE(frail.froozen);
}

using SmiteTest = SpellTest;

TEST_F(SmiteTest, ASmiteStrikesTheNearestMinionAfterItsWindUpThenWaitsItsCooldown) {
    BaseBehaviour& first = target(kOpenLane + glm::vec3(0, 0, 6));
    BaseBehaviour& second = target(kOpenLane + glm::vec3(0, 0, 9));
    BaseBehaviour& smiter = planted("Spell Smiter", kOpenLane);
    EXPECT_FLOAT_EQ(smiter.time, -0.5f);
    EXPECT_TRUE(triggered(smiter, "spell1") || triggered(smiter, "spell2"));
    const float perHit = 40 * kMagicOnUnarmored;
    engine().advance(0.25);
    EXPECT_EQ(hitsTaken(first, perHit), 0);
    engine().advance(0.1);
    EXPECT_EQ(hitsTaken(first, perHit), 1);
    EXPECT_EQ(hitsTaken(second, perHit), 0);
    std::vector<GameObject*> effects = named("Spell Smite Effect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_NEAR(glm::distance(effects[0]->transform().position(), first.transform().position()), 0,
                1e-4f);
    engine().advance(0.5);
    EXPECT_TRUE(named("Spell Smite Effect").empty());
    // The next cast 4 s after the strike, and its strike 0.3 s later.
    engine().advance(3.7);
    EXPECT_EQ(hitsTaken(first, perHit), 1);
    engine().advance(0.3);
    EXPECT_EQ(hitsTaken(first, perHit), 2);
}

TEST_F(SmiteTest, ATargetThatDiesDuringTheWindUpGetsNothingAndTheCasterWaitsItsCooldown) {
    BaseBehaviour& first = target(kOpenLane + glm::vec3(0, 0, 6));
    BaseBehaviour& second = target(kOpenLane + glm::vec3(0, 0, 9));
    planted("Spell Smiter", kOpenLane);
    engine().advance(0.1);
    bank().MinionsLeft(1);  // the last of the count, so the legionnaires stay where they are
    kill(first, nullptr);
    const float hitpoints = first.hitpoint;
    engine().advance(0.4);
    EXPECT_FLOAT_EQ(first.hitpoint, hitpoints);
    EXPECT_TRUE(named("Spell Smite Effect").empty());
    engine().advance(3.9);  // 4.4 s after the cast began
    EXPECT_FLOAT_EQ(second.hitpoint, second.maxHitPoint);
    engine().advance(0.3);
    EXPECT_EQ(hitsTaken(second, 40 * kMagicOnUnarmored), 1);
}

TEST_F(SmiteTest, SmiteWaitsStandStillWhileTheGameIsPaused) {
    BaseBehaviour& first = target(kOpenLane + glm::vec3(0, 0, 6));
    planted("Spell Smiter", kOpenLane);
    engine().clock().timeScale = 0;
    engine().step(60);
    EXPECT_FLOAT_EQ(first.hitpoint, first.maxHitPoint);
    engine().clock().timeScale = 1;
    engine().advance(0.35);
    EXPECT_EQ(hitsTaken(first, 40 * kMagicOnUnarmored), 1);
}

}  // namespace
}  // namespace kw::test
