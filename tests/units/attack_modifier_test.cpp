// Attack modifiers: critical hits, coup de grâce, double strike, the attack-speed frenzy,
// summons on hit, splash, split shot, life steal, bounce attacks, damage over time and stuns,
// each through the attack delivery and the projectiles that call them.
#include <gtest/gtest.h>

#include <cmath>

#include "match/game_flow_script.h"
#include "tests/units/modifier_fixture.h"
#include "units/bounce_attack.h"
#include "units/chance_on_hit_attackspeed.h"
#include "units/chance_on_hit_summon.h"
#include "units/coupdegrace.h"
#include "units/crit.h"
#include "units/damage_over_time.h"
#include "units/double_strike.h"
#include "units/lifesteal.h"
#include "units/splash.h"
#include "units/split_shot.h"
#include "units/stun.h"

namespace kw::test {
namespace {

using AttackModifierTest = ModifierTest;

// The rolls sit on the edges of the ranges. With chances 0.2 and 0.1, a roll of exactly 0.2 still
// gives the first effect, 0.2001 gives the second, and 0.3, the sum, gives neither and leaves the
// multiplier at 1.
TEST_F(AttackModifierTest, CritTakesTheFirstEffectUpToItsChanceThenTheSecondBelowTheSum) {
    const Crit& crit = *still("Test Crit Footman", kOpenLane).critScript;  // 0.2 ×2, 0.1 ×3
    struct Case {
        float roll;
        float multiplier;
    } cases[] = {{0, 2}, {0.2f, 2}, {0.2001f, 3}, {0.25f, 3}, {0.2999f, 3}, {0.3f, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "roll " << c.roll);
        EXPECT_FLOAT_EQ(crit.crit(c.roll), c.multiplier);
    }
}

// Both modifiers are certain to trigger, so the outcome shows their order: crit gives 20 * 2 = 40,
// while coup de grâce would have given 20 * 5 = 100.
TEST_F(AttackModifierTest, ACriticalBlowMultipliesTheHitAndCritWinsOverCoupDeGrace) {
    BaseBehaviour& footman = make("Test Crit Footman", kOpenLane);
    Coupdegrace& coup = footman.gameObject().addComponent<Coupdegrace>();
    // A factor this far from 1 makes an unwanted call plain, as it would shrink the interval
    // multiplier that is checked at the end.
    coup.attackSpeedMultiplier = 0.5f;
    coup.critChance = 1;
    coup.damageMultiplier = 5;
    settle(footman);
    // At chance 1 every roll from 0 to 1 falls in the first effect, so the blow does not depend on
    // the random numbers.
    footman.critScript->critChance = 1;
    BaseBehaviour& grunt = still("Test Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    grunt.maxHitPoint = grunt.hitpoint = 1000;
    aim(footman, grunt);
    strike(footman);
    EXPECT_FLOAT_EQ(lost(grunt), 40);
    EXPECT_FLOAT_EQ(footman.damageMultiplier, 2);
    // Coup de grâce was not called: the interval did not shrink.
    EXPECT_FLOAT_EQ(footman.bonusAttackSpeedMultiplier, 1);
    ASSERT_FALSE(floatingTexts().empty());
    EXPECT_EQ(floatingTexts().back()->text, "40");
}

TEST_F(AttackModifierTest, CoupDeGraceShortensEveryIntervalDownToItsFloorAndRollsItsBlow) {
    BaseBehaviour& footman = still("Test Coup Footman", kOpenLane);  // 0.1, 0.15 ×3
    Coupdegrace& coup = *footman.coupdegraceScript;
    // A roll of 1 is above the chance of 0.15, so these calls only shorten the interval. Each one
    // multiplies it by 0.9, which leaves about 0.349 after ten.
    for (int i = 0; i < 10; ++i)
        coup.coupdegrace(1);
    EXPECT_NEAR(footman.bonusAttackSpeedMultiplier, std::pow(0.9f, 10), 1e-5f);
    // Far more calls than are needed to reach the floor. Shortening goes on while the interval is
    // above 0.055 and then stops, so the result lies between 0.0495 and 0.055.
    for (int i = 0; i < 100; ++i)
        coup.coupdegrace(1);
    const float interval = footman.attackSpeed * footman.bonusAttackSpeedMultiplier;
    EXPECT_LE(interval, 0.055f);
    EXPECT_GT(interval, 0.055f * 0.9f);  // it stopped at the first step below the floor
    // At the floor the blow is still rolled. The chance is inclusive: 0.15 triples the damage and
    // 0.1501 does not.
    EXPECT_FLOAT_EQ(coup.coupdegrace(0.15f), 3);
    EXPECT_FLOAT_EQ(coup.coupdegrace(0.1501f), 1);
    // Through the attack delivery, every attack shortens the next interval.
    footman.bonusAttackSpeedMultiplier = 1;
    BaseBehaviour& grunt = still("Test Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    grunt.maxHitPoint = grunt.hitpoint = 1000;
    aim(footman, grunt);
    // Two attacks give 0.9 * 0.9 = 0.81, one shortening for each attack.
    strike(footman);
    strike(footman);
    EXPECT_FLOAT_EQ(footman.bonusAttackSpeedMultiplier, 0.81f);
}

// Feeds fixed rolls to StrikeTwice and writes down which attacks earn an extra one. In the last
// case the roll of 0.1 triggers on attack three and resets the count, so the next extra is four
// attacks later, on attack seven, and not on attack four.
TEST_F(AttackModifierTest, DoubleStrikeCountsAttacksAndMarksTheExtraOne) {
    struct Case {
        const char* what;
        float procChance;
        float strikeCount;
        std::vector<float> rolls;
        std::string extra;  // one letter per attack: x when an extra attack is due
    } cases[] = {
        {"every fourth attack at strike count 3", 0, 3, {1, 1, 1, 1, 1, 1, 1, 1}, "...x...x"},
        {"a lucky roll needs two counted attacks", 0.25f, 0, {0.1f, 0.1f, 0.1f, 0.1f}, "..x."},
        {"the roll must be below the chance", 0.25f, 0, {0.25f, 0.25f, 0.25f, 0.25f}, "...."},
        {"strike count 0 never comes due", 0, 0, {1, 1, 1, 1, 1}, "....."},
        {"a proc restarts the count",
         0.5f,
         3,
         {0.9f, 0.9f, 0.1f, 0.9f, 0.9f, 0.9f, 0.9f},
         "..x...x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseBehaviour& unit = still("Test Twin Blade", kOpenLane);
        DoubleStrike& twice = *unit.doubleStrikeScript;
        twice.procChance = c.procChance;
        twice.strikeCount = c.strikeCount;
        // Starts the count from a known value, since the expected letters count attacks from zero.
        twice.count = 0;
        std::string seen;
        for (float roll : c.rolls) {
            // An unlikely value, so that any write to `time` shows. An extra attack sets it 0.1
            // below the attack interval; otherwise it has to stay at 99.
            unit.time = 99;
            twice.StrikeTwice(roll);
            // Asked once after each StrikeTwice, the way an attack would, so an extra attack is
            // reported for the roll that earned it.
            const bool due = twice.takeExtraAttack();
            seen += due ? 'x' : '.';
            if (due)
                EXPECT_FLOAT_EQ(unit.time, unit.attackSpeed - 0.1f);
            else
                EXPECT_FLOAT_EQ(unit.time, 99);
        }
        EXPECT_EQ(seen, c.extra);
        engine().destroy(unit.gameObject());
        engine().step();
    }
}

// With strike count 1 the first attack lands 20 and the second lands two blows, which makes 60.
// Only the second blow depends on the target still being alive.
TEST_F(AttackModifierTest, ADueDoubleStrikeLandsASecondBlowOnTheTargetOfThatMoment) {
    BaseBehaviour& unit = still("Test Twin Blade", kOpenLane);
    unit.doubleStrikeScript->procChance = 0;
    unit.doubleStrikeScript->strikeCount = 1;  // every second attack strikes twice
    BaseBehaviour& grunt = still("Test Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    grunt.maxHitPoint = grunt.hitpoint = 1000;
    aim(unit, grunt);
    strike(unit);
    EXPECT_FLOAT_EQ(lost(grunt), 20);
    // The extra 0.8 gives the second blow time to land before the damage is read.
    strike(unit, 0.8);
    EXPECT_FLOAT_EQ(lost(grunt), 60);
    // The next double strike: the first blow kills, the second finds no living target and
    // the death is counted once.
    strike(unit);
    bank().MinionsLeft(1);
    // Less than one blow of 20, so the first blow kills and leaves -5. A second blow on the corpse
    // would show as -25, and a second death as a second price in the gold.
    grunt.hitpoint = 15;
    const int gold = bank().gold;
    strike(unit, 0.8);
    EXPECT_TRUE(grunt.alreadyDiedOnce);
    EXPECT_EQ(bank().MinionsLeft(), 0);
    EXPECT_EQ(bank().gold, gold + grunt.price);
    EXPECT_FLOAT_EQ(grunt.hitpoint, -5);
}

// The buff halves `attackSpeed`, which is an interval here, from 1 to 0.5, and gives it back after
// 10 s. `hasProcced` is the lock that keeps a second buff from starting in between.
TEST_F(AttackModifierTest, TheFrenzyHalvesTheIntervalForItsDurationAndCannotStackMeanwhile) {
    BaseBehaviour& unit = still("Test Frenzy Footman", kOpenLane);  // 0.5 for 10 s
    ChanceOnHitAttackspeed& frenzy = *unit.chanceOnHitAS;
    frenzy.chanceOnHit = 1;
    frenzy.BuffAttackSpeed();
    EXPECT_TRUE(frenzy.hasProcced);
    EXPECT_FLOAT_EQ(unit.attackSpeed, 0.5f);
    EXPECT_TRUE(unit.ownAnimator->isTriggerSet("spell1"));
    engine().advance(5);
    // A roll that would succeed changes nothing while the lock holds; a second buff started
    // now would leave the interval halved for good when it ended after the first.
    frenzy.BuffAttackSpeed();
    // At 10.5 s in all, the first buff is over. Had the call at 5 s started another, it would run
    // until 15 s, which is why the value is read again at 16.5 s.
    engine().advance(5.5);
    EXPECT_FALSE(frenzy.hasProcced);
    EXPECT_FLOAT_EQ(unit.attackSpeed, 1);
    engine().advance(6);
    EXPECT_FLOAT_EQ(unit.attackSpeed, 1);
    // Unlocked, it triggers again; with no chance it never does.
    frenzy.BuffAttackSpeed();
    EXPECT_FLOAT_EQ(unit.attackSpeed, 0.5f);
    engine().advance(10.5);
    frenzy.chanceOnHit = 0;
    // Fifty tries at chance 0, so that even a rare wrong trigger is likely to show.
    for (int i = 0; i < 50; ++i)
        frenzy.BuffAttackSpeed();
    EXPECT_FALSE(frenzy.hasProcced);
    EXPECT_FLOAT_EQ(unit.attackSpeed, 1);
}

// Summoner and copy share the slot as parent, so position, scale and parent can be compared
// directly. The weakened values have to be in place before the copy's first frame, since its start
// must not bring back full hit points.
TEST_F(AttackModifierTest, ASummonIsWeakenedBeforeItStartsAndStandsBesideItsSummoner) {
    GameObject& slot = engine().createObject("Slot");
    slot.transform().setPosition(kOpenLane);
    slot.transform().setLocalScale(glm::vec3(1));
    BaseBehaviour& made = make("Test Summoner", kOpenLane);
    made.transform().setParent(&slot.transform());
    // A scale other than 1 shows that the copy takes its summoner's local scale and not a default.
    made.transform().setLocalScale(glm::vec3(1.5f));
    BaseBehaviour& summoner = settle(made);
    ChanceOnHitSummon& summon = *summoner.chanceOnHitSummon;
    summon.chanceOnHit = 1;
    const Ref<GameObject> copy = summon.summonUnit();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Test Spirit");
    EXPECT_EQ(copy->parent(), &slot);
    EXPECT_TRUE(approximately(copy->transform().localScale(), glm::vec3(1.5f)));
    EXPECT_TRUE(approximately(copy->transform().position(),
                              summoner.transform().position() + summoner.transform().forward()));
    // It faces the portal.
    glm::vec3 toPortal = summon.portalPosition - copy->transform().position();
    // Facing is compared on the ground plane only, so the height of the portal does not matter. A
    // dot product above 0.99 allows about 8 degrees.
    toPortal.y = 0;
    EXPECT_GT(glm::dot(glm::normalize(toPortal), copy->transform().forward()), 0.99f);
    // The statistics are read after the copy has had a frame to start, when its start can no
    // longer change them.
    engine().step();
    const BaseBehaviour& spirit = *copy->getComponent<BaseBehaviour>();
    EXPECT_FLOAT_EQ(spirit.maxHitPoint, 50);
    EXPECT_FLOAT_EQ(spirit.hitpoint, 50);
    EXPECT_FLOAT_EQ(spirit.baseDamage, 6);
    // No template: nothing is made.
    summon.unitToSummon = nullptr;
    EXPECT_FALSE(summon.summonUnit());
}

// Where the summon is rolled depends on tag and range: a ranged unit rolls as it launches, and a
// melee unit rolls at the hit only if it is a legionnaire. The chance is 1 in all cases, so a
// count of 0 means that no roll was made.
TEST_F(AttackModifierTest, SummonsRollAtEveryLaunchAndAtLegionnaireMeleeHitsOnly) {
    struct Case {
        const char* what;
        const char* summoner;
        const char* target;
        const char* summon;
        int summons;
    } cases[] = {
        {"a ranged minion at its launch", "Test Summoning Slinger", "Mod Footman", "Test Imp", 1},
        {"a melee minion never", "Mod Grunt", "Mod Footman", "Test Imp", 0},
        {"a melee legionnaire at its hit", "Test Summoner", "Mod Grunt", "Test Spirit", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseBehaviour& made = make(c.summoner, kOpenLane);
        // Templates without the component get one before settle, so that the unit finds it when it
        // starts.
        if (!made.gameObject().getComponent<ChanceOnHitSummon>())
            made.gameObject().addComponent<ChanceOnHitSummon>().unitToSummon =
                engine().findTemplate(c.summon);
        // Summons join their summoner's parent: a grid slot for a legionnaire.
        if (!made.gameObject().parent())
            made.transform().setParent(&engine().createObject("Slot").transform());
        BaseBehaviour& unit = settle(made);
        unit.chanceOnHitSummon->chanceOnHit = 1;
        BaseBehaviour& target = still(c.target, kOpenLane + glm::vec3(0, 0, 1.5f));
        aim(unit, target);
        // A known count before the strike: a summoned minion raises it to 2, and a summoned
        // legionnaire leaves it at 1.
        bank().MinionsLeft(1);
        GameObject& parent = *unit.gameObject().parent();
        // Counted as a difference, since the parent may already hold children of that name.
        const size_t before = childrenNamed(parent, c.summon).size();
        strike(unit);
        const int made_ = static_cast<int>(childrenNamed(parent, c.summon).size() - before);
        EXPECT_EQ(made_, c.summons);
        // A summoned minion is counted as one of the wave's minions.
        const bool minion = engine().findTemplate(c.summon)->compareTag("Minion");
        EXPECT_EQ(bank().MinionsLeft(), 1 + (minion ? c.summons : 0));
        // Summons are children of the parent and not of the summoner, so destroying the unit would
        // leave them for the next case.
        for (GameObject* o : childrenNamed(parent, c.summon))
            engine().destroy(*o);
        engine().destroy(unit.gameObject());
        engine().destroy(target.gameObject());
        engine().step();
    }
}

// The range is measured from the target, not from the attacker: near2 stands 5.5 from the cleaver
// but 4 from the target, and range 5 hits it. The others stand 3 (near1), 7 (far) and 2 (ally)
// from the target.
TEST_F(AttackModifierTest, SplashHitsEnemiesNearTheTargetWithoutTheCritAndNeverTheTarget) {
    struct Case {
        int aoeRange;
        float near1, near2, far, ally;  // hit points lost
    } cases[] = {{5, 10, 10, 0, 0}, {0, 0, 0, 0, 0}, {8, 10, 10, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "range " << c.aoeRange);
        BaseBehaviour& made = make("Test Cleaver", kOpenLane);  // 20, half of it around
        // A certain crit separates the two damages: the target takes 20 * 2 = 40, while the splash
        // stays at half of the plain 20, which is 10.
        Crit& crit = made.gameObject().addComponent<Crit>();
        crit.critChance = 1;
        crit.damageMultiplier = 2;
        BaseBehaviour& cleaver = settle(made);
        cleaver.splashScript->aoeRange = c.aoeRange;
        const glm::vec3 at = kOpenLane + glm::vec3(0, 0, 1.5f);
        BaseBehaviour& target = still("Mod Grunt", at);
        BaseBehaviour& near1 = still("Mod Grunt", at + glm::vec3(3, 0, 0));
        BaseBehaviour& near2 = still("Mod Grunt", at + glm::vec3(0, 0, 4));
        BaseBehaviour& far = still("Mod Grunt", at + glm::vec3(-7, 0, 0));
        BaseBehaviour& ally = still("Mod Footman", at + glm::vec3(-2, 0, 0));
        aim(cleaver, target);
        strike(cleaver);
        // Exactly 40 also shows that the target gets no splash of its own, which would make it 50.
        EXPECT_FLOAT_EQ(lost(target), 40);
        EXPECT_FLOAT_EQ(lost(near1), c.near1);
        EXPECT_FLOAT_EQ(lost(near2), c.near2);
        EXPECT_FLOAT_EQ(lost(far), c.far);
        EXPECT_FLOAT_EQ(lost(ally), c.ally);
        for (BaseBehaviour* u : {&cleaver, &target, &near1, &near2, &far, &ally})
            engine().destroy(u->gameObject());
        engine().step();
    }
}

// The main shot hits the stored target, and the split shots take the nearest others up to
// `splitTargets`. With range 14 the reach is 19, so the minion at 20 is left out even when ten
// splits are allowed.
TEST_F(AttackModifierTest, SplitShotShootsTheNearestInReachAndNeverOneMinionTwice) {
    struct Case {
        const char* what;
        int mainTarget;  // index into the minions; distances 5, 6, 8, 10 and 20
        int splitTargets;
        std::vector<int> hits;  // per minion
    } cases[] = {
        {"the two nearest after the target", 0, 2, {1, 1, 1, 0, 0}},
        {"a stored target that is not the nearest", 2, 2, {1, 1, 1, 0, 0}},
        {"no further than range + 5", 0, 10, {1, 1, 1, 1, 0}},
        {"none", 0, 0, {1, 0, 0, 0, 0}},
    };
    const float distances[] = {5, 6, 8, 10, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseBehaviour& archer = still("Test Split Archer", kOpenLane);  // range 14, 10 a shot
        archer.splitShotScript->splitTargets = c.splitTargets;
        std::vector<BaseBehaviour*> minions;
        for (float d : distances) {
            BaseBehaviour& m = still("Mod Grunt", kOpenLane + glm::vec3(d, 0, 0));
            m.maxHitPoint = m.hitpoint = 1000;
            minions.push_back(&m);
            // The list is filled by hand, so the candidates are known and do not depend on when a
            // scan runs.
            archer.minionsWithinRange.emplace_back(m.gameObject());
        }
        // In the second case the main shot goes to the minion at 8 and the splits to those at 5
        // and 6, so all three are hit once.
        aim(archer, *minions[static_cast<size_t>(c.mainTarget)]);
        strike(archer, 2);
        for (size_t i = 0; i < minions.size(); ++i)
            EXPECT_FLOAT_EQ(lost(*minions[i]), 10.0f * static_cast<float>(c.hits[i]))
                << "minion " << i;
        // The minions shot at are out of the list until the next scan.
        int left = 0;
        for (int h : c.hits)
            left += h == 0 ? 1 : 0;
        EXPECT_EQ(archer.minionsWithinRange.size(), static_cast<size_t>(left));
        engine().destroy(archer.gameObject());
        for (BaseBehaviour* m : minions)
            engine().destroy(m->gameObject());
        engine().step();
    }
}

// Runs once with a unit that has the component in its template and once with an archer that gets
// it here, so the heal is seen on both kinds of attack.
TEST_F(AttackModifierTest, LifeStealHealsPastTheMaximumUntilTheNextRegenerationTick) {
    for (const char* name : {"Test Vampire", "Test Split Archer"}) {
        SCOPED_TRACE(name);
        BaseBehaviour& made = make(name, kOpenLane);
        if (!made.gameObject().getComponent<Lifesteal>())
            made.gameObject().addComponent<Lifesteal>().lifestealPercentage = 0.25f;
        BaseBehaviour& unit = settle(made);
        EXPECT_TRUE(unit.myBuffs.lifestealActive);
        // Known damage: a quarter of 20 + 4 is 6, and the unit starts at full health, so the whole
        // heal goes over the maximum.
        unit.baseDamage = 20;
        unit.bonusDamage = 4;
        // Held back, so that the tick cannot fall between the hit and the look at the heal.
        unit.stopRoutine("updateHpReg");
        BaseBehaviour& grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
        grunt.maxHitPoint = grunt.hitpoint = 1000;
        aim(unit, grunt);
        // Starts the attack routine directly and stops at the first frame with a hit, three
        // seconds at most, so that no second hit adds to the heal.
        unit.startRoutine("applyDamage");
        for (int f = 0; f < 60 * 3 && grunt.hitpoint == grunt.maxHitPoint; ++f)
            engine().step();
        EXPECT_FLOAT_EQ(lost(grunt), 24);
        // A quarter of base and bonus damage, healed at once, whatever the hit did.
        EXPECT_FLOAT_EQ(unit.hitpoint, unit.maxHitPoint + 6);
        // The routine ticks as soon as it starts, and that tick brings the hit points back down to
        // the maximum.
        unit.startRoutine("updateHpReg");
        EXPECT_FLOAT_EQ(unit.hitpoint, unit.maxHitPoint);
        engine().destroy(unit.gameObject());
        engine().destroy(grunt.gameObject());
        engine().step();
    }
}

// Holds one archer for the whole test and lets line() swap the minions around it. The members are
// Refs, which become empty when their object is destroyed, so a test may destroy a minion and
// line() can still clear up.
class BounceTest : public ModifierTest {
protected:
    // A bounce archer (3 bounces, jump range 25, 0.3 less a jump) that hits for 100, and
    // minions down the lane at the given distances, all in its list.
    void SetUp() override {
        ModifierTest::SetUp();
        archer = still("Test Bounce Archer", kOpenLane);
        archer->baseDamage = 100;
    }
    // Replaces all minions. The old ones are destroyed and a frame is run before the new ones are
    // made, and the archer's list is emptied so that it holds no earlier targets. `xs` must not be
    // empty, since the first minion becomes the target.
    void line(const std::vector<float>& xs) {
        for (const Ref<BaseBehaviour>& m : minions)
            if (m)
                engine().destroy(m->gameObject());
        engine().step();
        minions.clear();
        archer->minionsWithinRange.clear();
        for (float x : xs) {
            BaseBehaviour& m = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, x));
            m.maxHitPoint = m.hitpoint = 1000;
            minions.emplace_back(m);
            archer->minionsWithinRange.emplace_back(m.gameObject());
        }
        aim(*archer, *minions.front());
    }
    // Runs frames until the first minion is hit.
    void untilFirstHit() {
        archer->startRoutine("applyDamage");
        for (int f = 0; f < 120 && minions.front()->hitpoint == 1000; ++f)
            engine().step();
        ASSERT_LT(minions.front()->hitpoint, 1000);
    }
    Ref<BaseBehaviour> archer;
    std::vector<Ref<BaseBehaviour>> minions;
};

// Each jump starts from the last minion hit and keeps 0.7 of the damage: 100, 70, 49, 34.3. In the
// last case the order is 5, 12, 25, 40, whatever the order in the list. Between 5 and 30 the gap
// equals the jump range of 25, which is already too far.
TEST_F(BounceTest, EachJumpGoesToTheNearestNotHitYetAndHitsWeaker) {
    struct Case {
        const char* what;
        std::vector<float> xs;
        std::vector<float> lost;
    } cases[] = {
        {"one hit and three bounces", {5, 15, 25, 35, 45}, {100, 70, 49, 34.3f, 0}},
        {"two enemies end the strike early", {5, 15}, {100, 70}},
        {"a jump of the full range is too far", {5, 30}, {100, 0}},
        {"the nearest first, wherever it stands in the list",
         {5, 25, 12, 40},
         {100, 49, 70, 34.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line(c.xs);
        // hits() keeps counting across strikes, so each case compares against the value from
        // before.
        const int before = archer->bounce->hits();
        // Three jumps of about 0.43 s each, pause and flight, fit well within the four seconds.
        strike(*archer, 4);
        int hits = 0;
        for (size_t i = 0; i < minions.size(); ++i) {
            EXPECT_NEAR(lost(*minions[i]), c.lost[i], 1e-3f) << "minion " << i;
            hits += c.lost[i] > 0 ? 1 : 0;
        }
        EXPECT_EQ(archer->bounce->hits() - before, hits);
        // The strike is over and its balls are gone.
        EXPECT_EQ(archer->bounce->runningRoutines(), 0);
        EXPECT_TRUE(archer->bounce->listOfBalls.empty());
    }
}

// Two moments of loss with different outcomes. In flight, the missing target still uses up a jump
// and its loss of damage, so the next minion takes 49 and not 70. During the pause before the ball
// leaves, the strike simply ends.
TEST_F(BounceTest, ATargetGoneInFlightIsSkippedAndOneGoneBeforeItsBallEndsTheStrike) {
    line({5, 15, 25, 35});
    untilFirstHit();
    // The next ball leaves 0.1 s after the hit and flies a third of a second.
    engine().advance(0.2);
    ASSERT_EQ(archer->bounce->listOfBalls.size(), 1u);
    engine().destroy(minions[1]->gameObject());
    engine().advance(3);
    EXPECT_NEAR(lost(*minions[2]), 49, 1e-3f);  // reached from where the last hit landed
    EXPECT_NEAR(lost(*minions[3]), 34.3f, 1e-3f);
    // The first target and the last two were hit, and the skipped one is not counted.
    EXPECT_EQ(archer->bounce->hits(), 3);

    // Gone while the strike pauses before its ball: nothing follows, and the strike ends.
    line({5, 15, 25});
    untilFirstHit();
    // No time passes after the first hit, so the strike is still in its pause with the next target
    // already chosen.
    engine().destroy(minions[1]->gameObject());
    engine().advance(3);
    EXPECT_FLOAT_EQ(lost(*minions[2]), 0);
    // The count carries on from the 3 of the first strike, so only one hit was added.
    EXPECT_EQ(archer->bounce->hits(), 4);
    EXPECT_EQ(archer->bounce->runningRoutines(), 0);
}

// The dead minion at 15 stays in the archer's list but takes neither a jump nor a loss of damage:
// those at 25, 35 and 45 take 70, 49 and 34.3.
TEST_F(BounceTest, ADeadMinionInTheListIsPassedOver) {
    line({5, 15, 25, 35, 45});
    bank().MinionsLeft(10);
    kill(*minions[1], nullptr);
    strike(*archer, 4);
    // The second hit went past the corpse to the next living minion.
    EXPECT_EQ(archer->bounce->hits(), 4);
    EXPECT_NEAR(lost(*minions[2]), 70, 1e-3f);
    EXPECT_NEAR(lost(*minions[4]), 34.3f, 1e-3f);
    // Down from 10 by the one kill, so the strike did not count the corpse a second time.
    EXPECT_EQ(bank().MinionsLeft(), 9);
}

// Killing the archer in mid-flight must remove the ball along with the bounce component, or the
// minion at 15 would still be hit.
TEST_F(BounceTest, TheArchersDeathTakesItsBallsAwayAndAMeleeUnitNeverBounces) {
    line({5, 15, 25});
    untilFirstHit();
    engine().advance(0.2);
    ASSERT_EQ(archer->bounce->listOfBalls.size(), 1u);
    // A Ref keeps track of the ball after the component and its list are gone, so its removal can
    // be seen.
    const Ref<GameObject> ball = archer->bounce->listOfBalls.front();
    kill(*archer, nullptr);
    engine().step(2);
    EXPECT_FALSE(ball);
    EXPECT_FALSE(archer->bounce);  // removed at death
    engine().advance(2);
    EXPECT_FLOAT_EQ(lost(*minions[1]), 0);

    // Stands well down the lane, away from the minions of the first part.
    BaseBehaviour& made = make("Mod Footman", kOpenLane + glm::vec3(0, 0, 30));
    made.gameObject().addComponent<BounceAttack>();
    BaseBehaviour& footman = settle(made);
    // The component is found and its flag is set, so what keeps the footman from bouncing is that
    // it is a melee unit, not a missing setup.
    ASSERT_TRUE(footman.myBuffs.bounceAttack);
    BaseBehaviour& grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 31.5f));
    grunt.maxHitPoint = grunt.hitpoint = 1000;
    aim(footman, grunt);
    strike(footman, 2);
    EXPECT_FLOAT_EQ(lost(grunt), 20);
    EXPECT_EQ(footman.bounce->hits(), 0);
}

// Bleed and poison each have their own flag: a second bleed is refused while the first runs, and a
// poison may start beside it.
TEST_F(AttackModifierTest, BleedsAndPoisonsTickForTheirDurationAndDoNotStackByKind) {
    BaseBehaviour& bleeder = still("Test Bleeder", kOpenLane);  // 3 s, 20 a second
    BaseBehaviour& archer = still("Test Poison Archer", kOpenLane + glm::vec3(-6, 0, 0));
    BaseBehaviour& grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    grunt.maxHitPoint = grunt.hitpoint = 1000;
    grunt.armortype = ArmorType::Unarmored;  // Normal and Magic both take 1.05
    aim(bleeder, grunt);
    aim(archer, grunt);
    strike(bleeder);
    EXPECT_TRUE(grunt.myBuffs.bleed);
    // A second bleed while the first runs adds nothing but its blow; a poison still runs.
    engine().advance(0.5);
    strike(bleeder);
    strike(archer, 1);
    EXPECT_TRUE(grunt.myBuffs.poison);
    // Enough for both to run out, counted from the later of the two starts.
    engine().advance(3);
    EXPECT_FALSE(grunt.myBuffs.bleed);
    EXPECT_FALSE(grunt.myBuffs.poison);
    // Two blows of 20 and an arrow of 10; 31 bleed ticks of 2 in 3 s; 20 poison ticks of 1.
    EXPECT_NEAR(lost(grunt), 20 + 20 + 10 + 62 * 1.05f + 20 * 1.05f, 1e-2f);
    const float after = grunt.hitpoint;
    engine().advance(2);
    EXPECT_FLOAT_EQ(grunt.hitpoint, after);
    // Expired, the bleed can run again.
    strike(bleeder);
    EXPECT_TRUE(grunt.myBuffs.bleed);
}

// The archer would poison on a hit, as the test before shows. With a splash component the same
// arrow deals only its direct and area damage.
TEST_F(AttackModifierTest, AProjectileThatSplashesAppliesNoDamageOverTime) {
    BaseBehaviour& made = make("Test Poison Archer", kOpenLane);
    Splash& splash = made.gameObject().addComponent<Splash>();
    // The full share makes the neighbour, 2 away and within the range of 4, lose the same 10 as
    // the target.
    splash.aoePercentage = 1;
    splash.aoeRange = 4;
    BaseBehaviour& archer = settle(made);
    BaseBehaviour& grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 6));
    BaseBehaviour& beside = still("Mod Grunt", kOpenLane + glm::vec3(2, 0, 6));
    aim(archer, grunt);
    strike(archer, 1);
    EXPECT_FLOAT_EQ(lost(beside), 10);
    EXPECT_FALSE(grunt.myBuffs.poison);
    EXPECT_FLOAT_EQ(lost(grunt), 10);
}

// The poison is tied to its giver. It would last 5 s, but the slinger is killed at 0.5 s and its
// object goes at about 1.5 s, so the flag must be down at the check at 2 s.
TEST_F(AttackModifierTest, APoisonEndsWithItsGiversObjectAndItsFlagComesDown) {
    BaseBehaviour& made = make("Mod Slinger", kOpenLane);
    DamageOverTime& dot = made.gameObject().addComponent<DamageOverTime>();
    dot.poison = true;
    dot.duration = 5;
    dot.damagePerTick = 10;
    BaseBehaviour& slinger = settle(made);
    BaseBehaviour& footman = still("Mod Footman", kOpenLane + glm::vec3(0, 0, 8));
    // Applied directly, without an arrow, so the poison starts at a known moment.
    slinger.StartDoTDamage(footman.gameObject());
    EXPECT_TRUE(footman.myBuffs.poison);
    engine().advance(0.5);
    // Set high enough that the kill does not bring the count to zero.
    bank().MinionsLeft(5);
    kill(slinger, nullptr);
    engine().advance(1.5);  // a dead minion's object goes a second after its death
    EXPECT_FALSE(footman.myBuffs.poison);
    const float after = footman.hitpoint;
    engine().advance(1);
    EXPECT_FLOAT_EQ(footman.hitpoint, after);
}

// Starts every test with a stunner whose chance is 1, next to a grunt strong enough to survive all
// blows. Its attacks are started by hand with strike().
class StunTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        stunner = still("Test Stunner", kOpenLane);  // 2 s, with an effect
        stunner->stunScript->stunChance = 1;
        grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
        grunt->maxHitPoint = grunt->hitpoint = 1000;
        aim(*stunner, *grunt);
    }
    // Looks for effects among the root objects. One that is marked for destruction may still be
    // listed in the same frame, so it is left out.
    std::vector<GameObject*> effects() {
        std::vector<GameObject*> out;
        for (GameObject* root : engine().liveRoots())
            if (root->name() == "Test Stun Effect" && !root->isPendingDestroy())
                out.push_back(root);
        return out;
    }
    Ref<BaseBehaviour> stunner, grunt;
};

// The limit of one stun at a time belongs to the stunner and not to the target: while its stun on
// the grunt runs, a hit on another minion does not freeze that one.
TEST_F(StunTest, AStunFreezesTheTargetForItsDurationWithItsEffectAndOneAtATime) {
    // Set beforehand so that the stun has something to clear.
    grunt->ownAnimator->setBool("walk", true);
    strike(*stunner);
    EXPECT_TRUE(grunt->froozen);
    EXPECT_FALSE(grunt->ownAnimator->getBool("walk"));
    ASSERT_EQ(effects().size(), 1u);
    EXPECT_TRUE(
        approximately(effects().front()->transform().position(), grunt->transform().position()));
    // A second target while the first stun runs stays free.
    BaseBehaviour& other = still("Mod Grunt", kOpenLane + glm::vec3(1, 0, 1));
    aim(*stunner, other);
    strike(*stunner);
    EXPECT_FALSE(other.froozen);
    engine().advance(2);
    EXPECT_FALSE(grunt->froozen);
    EXPECT_TRUE(effects().empty());
    // Over, the next hit stuns again.
    strike(*stunner);
    EXPECT_TRUE(other.froozen);
}

// A stun that ends must not release a target that another still holds. The first runs from 0 to 2
// s and the second from 1 to 3 s, and the checks fall at about 2.2 s and 3.2 s.
TEST_F(StunTest, TwoOverlappingStunsHoldTheTargetUntilTheLaterEnds) {
    BaseBehaviour& second = still("Test Stunner", kOpenLane + glm::vec3(0, 0, 3));
    second.stunScript->stunChance = 1;
    aim(second, *grunt);
    strike(*stunner);
    engine().advance(1);
    strike(second);
    ASSERT_TRUE(grunt->froozen);
    engine().advance(1.2);  // the first stun is over, the second has 0.8 s to go
    // Shows that the first stun really has ended, so the target is still frozen because of the
    // second.
    EXPECT_FALSE(stunner->stunScript->alreadyStunned);
    EXPECT_TRUE(grunt->froozen);
    engine().advance(1);
    EXPECT_FALSE(grunt->froozen);
}

// The arrow has to land for the result to mean anything, so the loss of hit points is checked
// before the missing freeze.
TEST_F(StunTest, ARangedUnitNeverStuns) {
    BaseBehaviour& made = make("Mod Archer", kOpenLane + glm::vec3(-5, 0, 0));
    made.gameObject().addComponent<Stun>().stunDuration = 2;
    BaseBehaviour& archer = settle(made);
    archer.projectile = engine().findTemplate("Test Mod Arrow");
    archer.stunScript->stunChance = 1;
    aim(archer, *grunt);
    strike(archer, 1);
    EXPECT_LT(grunt->hitpoint, 1000);
    EXPECT_FALSE(grunt->froozen);
}

TEST_F(StunTest, AStunEndsOnTimeWhateverHappensToTheStunnerAndADeadTargetStaysFrozen) {
    // A legionnaire stunner that dies stays in the scene: its stun runs to its end.
    strike(*stunner);
    ASSERT_TRUE(grunt->froozen);
    kill(*stunner, nullptr);
    engine().advance(2.1);
    EXPECT_FALSE(grunt->froozen);

    // A minion stunner's object goes a second after its death, and its stun with it.
    BaseBehaviour& made = make("Mod Grunt", kOpenLane + glm::vec3(10, 0, 0));
    // Much longer than the wait below, so when the footman comes free it is because the stunner's
    // object is gone and not because the time ran out.
    made.gameObject().addComponent<Stun>().stunDuration = 5;
    BaseBehaviour& minion = settle(made);
    minion.stunScript->stunChance = 1;
    BaseBehaviour& footman = still("Mod Footman", kOpenLane + glm::vec3(10, 0, 1.5f));
    aim(minion, footman);
    strike(minion);
    ASSERT_TRUE(footman.froozen);
    // Leaves the count above zero after the kill that follows.
    bank().MinionsLeft(5);
    kill(minion, nullptr);
    engine().advance(1.5);
    EXPECT_FALSE(footman.froozen);

    // A target that dies while stunned stays frozen, as every dead unit does (a dead
    // legionnaire stays in the scene).
    BaseBehaviour& other = make("Mod Grunt", kOpenLane + glm::vec3(20, 0, 0));
    other.gameObject().addComponent<Stun>().stunDuration = 2;
    BaseBehaviour& second = settle(other);
    second.stunScript->stunChance = 1;
    BaseBehaviour& victim = still("Mod Footman", kOpenLane + glm::vec3(20, 0, 1.5f));
    aim(second, victim);
    strike(second);
    // Dies with the stun still running. The stun then ends on the stunner's side after 2 s, which
    // frees the stunner for another one but must not unfreeze the dead target.
    kill(victim, nullptr);
    engine().advance(2.5);
    EXPECT_TRUE(victim.froozen);
    EXPECT_FALSE(second.stunScript->alreadyStunned);
}

}  // namespace
}  // namespace kw::test
