// Defensive and death passives: damage block, thorns, shield wall, split on death and
// illusions, as the unit's damage entry, death and melee hits call them.
#include <gtest/gtest.h>

#include "match/game_flow_script.h"
#include "tests/units/modifier_fixture.h"
#include "units/damage_block.h"
#include "units/illusions.h"
#include "units/lifesteal.h"
#include "units/shield_wall.h"
#include "units/splash.h"
#include "units/split_on_death.h"
#include "units/stun.h"
#include "units/thorns.h"

namespace kw::test {
namespace {

using PassiveTest = ModifierTest;

TEST_F(PassiveTest, ABlockedHitLosesItsShareThenItsValueAndNeverGoesBelowNothing) {
    DamageBlock& block = *still("Test Blocker", kOpenLane).blockDamage;  // 0.3, 0.25, 5
    // A roll below the chance of 0.3 blocks: 40 × 0.75 − 5 = 25. For a hit of 6 the same sum gives
    // −0.5, which is raised to 0 so that a block never heals. A roll of exactly 0.3 does not
    // block.
    struct Case {
        float damage, roll, after;
    } cases[] = {{40, 0.1f, 25}, {6, 0.1f, 0}, {40, 0, 25}, {40, 0.3f, 40}, {40, 0.9f, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.damage << " at roll " << c.roll);
        EXPECT_FLOAT_EQ(block.BlockDamage(c.damage, c.roll), c.after);
        EXPECT_FLOAT_EQ(block.x, c.roll);
    }
}

TEST_F(PassiveTest, TheBlockActsOnTheHitAfterTheTableAndSparesHealsAndTheCritNumber) {
    BaseBehaviour& blocker = still("Test Blocker", kOpenLane);
    // A chance of 1 makes every hit block, which takes the luck out of the numbers below.
    blocker.blockDamage->procChance = 1;
    blocker.damageModifier = 2;
    BaseBehaviour& grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    grunt.damageMultiplier = 2;  // a critical hit under way
    blocker.OnDamage(DamageType::Chaos, 20, &grunt.gameObject());
    // 20 × 2 = 40 after the modifier; blocked to 40 × 0.75 − 5.
    EXPECT_FLOAT_EQ(lost(blocker), 25);
    engine().step();
    ASSERT_FALSE(floatingTexts().empty());
    // The critical number is the hit after the modifier but before the block, so it reads 40
    // although only 25 points are lost.
    EXPECT_EQ(floatingTexts().back()->text, "40");
    // The heal gives back exactly 10, neither doubled by the modifier nor cut by the block.
    blocker.OnDamage(DamageType::Chaos, -10, &grunt.gameObject());
    EXPECT_FLOAT_EQ(lost(blocker), 15);
}

TEST_F(PassiveTest, ThornsReturnAShareOfTheHitTakenToAnAttackerThatStillExists) {
    // The return is damage × 0.02 + 5, so a hit of 200 sends back 4 + 5 = 9. With half of the hit
    // blocked first, 100 × 0.02 + 5 = 7. A heal sends back nothing, not even the fixed 5.
    struct Case {
        const char* what;
        float damage;
        ArmorType attackerArmor;
        float blockShare;  // > 0: the thorns unit also blocks that share of every hit
        float returned;
    } cases[] = {
        {"a hit of 200", 200, ArmorType::Medium, 0, 9},
        {"a heal", -50, ArmorType::Medium, 0, 0},
        {"an invulnerable attacker", 200, ArmorType::Invulnerable, 0, 0},
        {"of the hit after the block", 200, ArmorType::Medium, 0.5f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit is only made here and started later by settle, so that a block added in between
        // is present when the unit starts.
        BaseBehaviour& made = make("Test Thorny Footman", kOpenLane);  // 0.02 and 5
        if (c.blockShare > 0) {
            DamageBlock& block = made.gameObject().addComponent<DamageBlock>();
            block.procChance = 1;
            block.blockPercentage = c.blockShare;
        }
        BaseBehaviour& thorny = settle(made);
        thorny.maxHitPoint = thorny.hitpoint = 1000;
        BaseBehaviour& grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
        grunt.armortype = c.attackerArmor;
        thorny.OnDamage(DamageType::Chaos, c.damage, &grunt.gameObject());
        EXPECT_FLOAT_EQ(lost(grunt), c.returned);
        engine().destroy(thorny.gameObject());
        engine().destroy(grunt.gameObject());
        engine().step();
    }
    // Without an attacker there is nobody to return to.
    BaseBehaviour& thorny = still("Test Thorny Footman", kOpenLane);
    thorny.OnDamage(DamageType::Chaos, 50, nullptr);
    EXPECT_FLOAT_EQ(lost(thorny), 50);
}

TEST_F(PassiveTest, TwoThornsUnitsReturnOnceAndNeverTradeReturns) {
    BaseBehaviour& footman = still("Test Thorny Footman", kOpenLane);  // 0.02 and 5
    BaseBehaviour& grunt = still("Test Thorny Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    footman.maxHitPoint = footman.hitpoint = 1000;
    grunt.maxHitPoint = grunt.hitpoint = 1000;
    footman.OnDamage(DamageType::Chaos, 100, &grunt.gameObject());
    EXPECT_FLOAT_EQ(lost(footman), 100);
    // The return is 100 × 0.02 + 5 = 7. If the grunt's own thorns answered it, the footman would
    // have lost more than the 100 checked above.
    EXPECT_FLOAT_EQ(lost(grunt), 7);
    // And the other way round, through a real melee blow (20 Chaos): half of it plus 1 back.
    aim(footman, grunt);
    strike(footman);
    // The blow adds its 20 to the 7 from before. The grunt returns 20 × 0.5 + 1 = 11, and no
    // further 2 % + 5 comes back for those 11.
    EXPECT_FLOAT_EQ(lost(grunt), 7 + 20);
    EXPECT_FLOAT_EQ(lost(footman), 100 + 11);
}

TEST_F(PassiveTest, AnAttackerKilledByThornsDiesOnceAndItsSwingEndsThere) {
    BaseBehaviour& thorny = still("Test Thorny Footman", kOpenLane);
    // The return alone is far more than the grunt's hit points, so its first blow kills it in the
    // middle of its own swing.
    thorny.thorns->returnValue = 1000;
    thorny.maxHitPoint = thorny.hitpoint = 1000;
    BaseBehaviour& made = make("Mod Grunt", kOpenLane + glm::vec3(0, 0, 1.5f));
    // Life steal and splash both come after the hit in a swing. They are added so that a swing
    // carried on after death would show, as healing on the dead grunt or as damage to the footman
    // beside the target.
    made.gameObject().addComponent<Lifesteal>().lifestealPercentage = 10;
    Splash& splash = made.gameObject().addComponent<Splash>();
    splash.aoePercentage = 1;
    splash.aoeRange = 5;
    BaseBehaviour& grunt = settle(made);
    BaseBehaviour& beside = still("Mod Footman", kOpenLane + glm::vec3(2, 0, 0));
    bank().MinionsLeft(3);
    const int gold = bank().gold;
    const int killed = flow().enemiesKilled;
    aim(grunt, thorny);
    strike(grunt);
    EXPECT_TRUE(grunt.alreadyDiedOnce);
    EXPECT_LE(grunt.hitpoint, 0);  // no life steal after its death
    EXPECT_FLOAT_EQ(lost(beside), 0);
    // The grunt's own blow still counts: it has landed before the thorns answer.
    EXPECT_FLOAT_EQ(lost(thorny), 8);
    EXPECT_EQ(bank().MinionsLeft(), 2);
    EXPECT_EQ(flow().enemiesKilled, killed + 1);
    EXPECT_EQ(bank().gold, gold + grunt.price);
    // By now the grunt's object has been removed, and that removal must not take a second minion
    // off the count.
    engine().advance(1.5);
    EXPECT_EQ(bank().MinionsLeft(), 2);
}

TEST_F(PassiveTest, TheShieldWallGoesUpOnceAtTheThresholdAndStaysUp) {
    // In the first case 50 and 30 land in full and leave 30, which is 0.3 of 100 and raises the
    // wall; 10 and 30 are then halved, giving 25 and 10. A hit that kills raises nothing. With the
    // defaults full health already meets the threshold, so even the first hit is taken with a
    // modifier of 0.
    struct Case {
        const char* what;
        float threshold, reduction, weaker;
        std::vector<float> hits;      // Chaos hits (negative: heals), one after the other
        std::vector<float> hitpoint;  // after each
        int upFrom;                   // index of the hit that raised the wall, -1 for none
    } cases[] = {
        {"at 0.3 of 100", 0.3f, 0.5f, 0.5f, {50, 30, 10, 30}, {50, 30, 25, 10}, 1},
        {"exactly at the threshold", 0.3f, 0.5f, 0.5f, {70, 10}, {30, 25}, 0},
        {"a killing hit raises nothing", 0.3f, 0.5f, 0.5f, {120}, {-20}, -1},
        {"the defaults make the unit immune", 1, 1, 0, {10, 50, -10}, {100, 100, 100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseBehaviour& made = make("Test Shield Footman", kOpenLane);
        // This has to be set before the start, which fills the hit points from the maximum; the
        // cases count down from 100.
        made.maxHitPoint = 100;
        BaseBehaviour& unit = settle(made);
        ShieldWall& wall = *unit.shieldWallScript;
        wall.threshold = c.threshold;
        wall.damageReduction = c.reduction;
        wall.reducedAttackDamage = c.weaker;
        unit.bonusDamage = 4;
        BaseBehaviour& grunt = still("Mod Grunt", kOpenLane + glm::vec3(0, 0, 30));
        for (size_t i = 0; i < c.hits.size(); ++i) {
            unit.OnDamage(DamageType::Chaos, c.hits[i], &grunt.gameObject());
            EXPECT_FLOAT_EQ(unit.hitpoint, c.hitpoint[i]) << "after hit " << i;
            const bool up = c.upFrom >= 0 && static_cast<int>(i) >= c.upFrom;
            EXPECT_EQ(unit.myBuffs.shieldWall, up) << "after hit " << i;
        }
        if (c.upFrom >= 0) {
            // Later hits below the threshold must not weaken the unit again: with 0.5 the damage
            // ends at 20 × 0.5 = 10 and the bonus at 2, not at a quarter. The defaults have a
            // weakening of 0 and keep 20 and 4.
            EXPECT_FLOAT_EQ(unit.damageModifier, 1 - c.reduction);
            EXPECT_FLOAT_EQ(unit.baseDamage, 20 * (1 - c.weaker));
            EXPECT_FLOAT_EQ(unit.bonusDamage, 4 * (1 - c.weaker));
        } else {
            EXPECT_FLOAT_EQ(unit.damageModifier, 1);
            EXPECT_FLOAT_EQ(unit.baseDamage, 20);
        }
        engine().destroy(unit.gameObject());
        engine().destroy(grunt.gameObject());
        engine().step();
    }
}

class SplitTest : public ModifierTest {
protected:
    std::vector<GameObject*> splitlings() { return minionsNamed("Test Splitling"); }
};

TEST_F(SplitTest, SplitMinionsSpreadWhereTheParentDiedAndJoinTheWave) {
    BaseBehaviour& splitter = still("Test Splitter", kOpenLane);
    BaseBehaviour& footman = still("Mod Footman", kOpenLane + glm::vec3(0, 0, 10));
    // The parent is the last minion of its wave. Its splits have to join the count before its own
    // death is taken off, 1 + 3 − 1 = 3; the other way round the count would touch 0 and end the
    // wave.
    bank().MinionsLeft(1);
    // The end of a wave clears this flag, so it shows below whether the wave has ended.
    flow().legionniareAggro = true;
    const int gold = bank().gold;
    const int bounty = splitter.price;
    kill(splitter, &footman.gameObject());
    // The splits are looked up without a step in between, so they already exist when the death
    // call returns.
    std::vector<GameObject*> split = splitlings();
    ASSERT_EQ(split.size(), 3u);
    // The splits stand in a row along x, two units apart and centred on the parent's position.
    const float xs[] = {2, 0, -2};
    for (size_t i = 0; i < split.size(); ++i)
        EXPECT_TRUE(
            approximately(split[i]->transform().position(), kOpenLane + glm::vec3(xs[i], 0, 0)))
            << "split " << i;
    // The parent's death counted once, the three splits joined the count: the wave goes on.
    EXPECT_EQ(bank().MinionsLeft(), 3);
    EXPECT_TRUE(flow().legionniareAggro);
    EXPECT_EQ(bank().gold, gold + bounty);
    // A second death call (the tutorial kills every minion) neither splits nor counts again.
    splitter.OnDeath(&footman.gameObject());
    EXPECT_EQ(splitlings().size(), 3u);
    EXPECT_EQ(bank().MinionsLeft(), 3);
    // They outlive their parent's object, start as units of their own, and their deaths end
    // the wave.
    const Ref<GameObject> parent(splitter.gameObject());
    engine().advance(1.5);
    EXPECT_FALSE(parent);
    // The list is built anew after the wait, so it holds only splits that have outlasted the
    // parent.
    split = splitlings();
    ASSERT_EQ(split.size(), 3u);
    for (GameObject* o : split) {
        BaseBehaviour& unit = *o->getComponent<BaseBehaviour>();
        EXPECT_FLOAT_EQ(unit.hitpoint, 30);
        kill(unit, &footman.gameObject());
    }
    EXPECT_EQ(bank().MinionsLeft(), 0);
    EXPECT_FALSE(flow().legionniareAggro);
    // The 3 on top of the parent's bounty is one gold for each of the three splits.
    EXPECT_EQ(bank().gold, gold + bounty + 3);
}

TEST_F(SplitTest, ASplitWithoutATemplateMakesNothingAndTheWaveEnds) {
    BaseBehaviour& splitter = still("Test Splitter", kOpenLane);
    // With nothing to split into, no minion joins the count, so the parent's death takes it from 1
    // to 0 and ends the wave as usual.
    splitter.splitOnDeathScript->splitInto = nullptr;
    bank().MinionsLeft(1);
    flow().legionniareAggro = true;
    kill(splitter, nullptr);
    EXPECT_TRUE(splitlings().empty());
    EXPECT_EQ(bank().MinionsLeft(), 0);
    EXPECT_FALSE(flow().legionniareAggro);
}

TEST_F(PassiveTest, AnIllusionIsAWeakenedCopyAtFullReducedHealthFacingThePortal) {
    GameObject& slot = engine().createObject("Slot");
    slot.transform().setPosition(kOpenLane);
    BaseBehaviour& made = make("Test Mirror Footman", kOpenLane);
    // The copy is put under the same parent with the same local scale, so both are set to values
    // that a default would not match.
    made.transform().setParent(&slot.transform());
    made.transform().setLocalScale(glm::vec3(1.25f));
    BaseBehaviour& unit = settle(made);
    Illusions& illusions = *unit.illusionScript;
    illusions.chanceOnHit = 1;
    unit.hitpoint = 200;  // of 400
    // This passing state must not be copied, or the illusion would start out frozen.
    unit.froozen = true;  // stunned at the moment
    const Ref<GameObject> copy = illusions.summonIllusion();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), unit.gameObject().name());
    EXPECT_TRUE(copy->compareTag("Legionnaire"));
    EXPECT_EQ(copy->parent(), &slot);
    EXPECT_TRUE(approximately(copy->transform().localScale(), glm::vec3(1.25f)));
    // The copy appears five units from the original toward −z, not on top of it.
    EXPECT_TRUE(approximately(copy->transform().position(), kOpenLane + glm::vec3(0, 0, -5)));
    EXPECT_FALSE(copy->getComponent<NavAgent>()->enabled());
    EXPECT_FALSE(copy->getComponent<NavObstacle>()->enabled());
    glm::vec3 toPortal = illusions.portalPosition - copy->transform().position();
    // Height is ignored, as the copy only turns about the vertical. A dot product above 0.99
    // allows roughly 8 degrees of error.
    toPortal.y = 0;
    EXPECT_GT(glm::dot(glm::normalize(toPortal), copy->transform().forward()), 0.99f);
    // The copy starts in this step. Its hit points then equal its own maximum of 400 / 2 = 200,
    // and its damage is 20 / 2 = 10.
    engine().step();
    const BaseBehaviour& illusion = *copy->getComponent<BaseBehaviour>();
    EXPECT_FLOAT_EQ(illusion.maxHitPoint, 200);
    EXPECT_FLOAT_EQ(illusion.hitpoint, 200);
    EXPECT_FLOAT_EQ(illusion.baseDamage, 10);
    EXPECT_FALSE(illusion.froozen);
    // Without this component an illusion cannot summon further illusions from its own hits.
    EXPECT_EQ(copy->getComponent<Illusions>(), nullptr);
    EXPECT_FALSE(illusion.illusionScript);
    // The original is untouched.
    EXPECT_FLOAT_EQ(unit.maxHitPoint, 400);
    EXPECT_FLOAT_EQ(unit.baseDamage, 20);
    // No luck, no illusion.
    illusions.chanceOnHit = 0;
    EXPECT_FALSE(illusions.summonIllusion());
}

TEST_F(PassiveTest, IllusionsComeOfTheMeleeHitsOfALegionnaireOnly) {
    struct Case {
        const char* what;
        const char* unit;
        const char* target;
        int illusions;
    } cases[] = {
        {"a legionnaire, one per hit", "Test Mirror Footman", "Mod Grunt", 2},
        {"a minion", "Mod Grunt", "Mod Footman", 0},
        {"a ranged legionnaire", "Test Split Archer", "Mod Grunt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseBehaviour& made = make(c.unit, kOpenLane);
        // Each unit gets the component if its template has none, so that the cases differ by side
        // and by kind of attack and not by a missing passive.
        if (!made.gameObject().getComponent<Illusions>())
            made.gameObject().addComponent<Illusions>();
        GameObject* parent = made.gameObject().parent();
        // The illusions are counted among the children of the unit's parent, so a unit without one
        // is first put under a slot.
        if (!parent) {
            parent = &engine().createObject("Slot");
            made.transform().setParent(&parent->transform());
        }
        BaseBehaviour& unit = settle(made);
        unit.illusionScript->chanceOnHit = 1;
        BaseBehaviour& target = still(c.target, kOpenLane + glm::vec3(0, 0, 1.5f));
        // The target has to outlive both strikes, or the second would have nobody to hit.
        target.maxHitPoint = target.hitpoint = 1000;
        aim(unit, target);
        const std::string name = unit.gameObject().name();
        strike(unit);
        // The longer wait gives a blow that is still under way time to land before the count.
        strike(unit, 1);
        // The 1 is the unit itself, which shares its name with its illusions: two hits by the
        // legionnaire make three children.
        EXPECT_EQ(childrenNamed(*parent, name).size(), static_cast<size_t>(1 + c.illusions));
        for (GameObject* o : childrenNamed(*parent, name))
            engine().destroy(*o);
        engine().destroy(target.gameObject());
        engine().step();
    }
}

}  // namespace
}  // namespace kw::test
