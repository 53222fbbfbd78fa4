// Taking hits and heals, dying once, and what a death pays and counts.
#include <gtest/gtest.h>

#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {
namespace {

using DamageTest = UnitTest;

TEST_F(DamageTest, AHitGoesThroughTheTableAndTheModifierAndAHealThroughNeither) {
    // The expected losses follow from armour factor times modifier: Normal on Light is 10 × 0.9 =
    // 9, Siege on Fortified is 10 × 1.3 × 0.5 = 6.5, and Piercing on Unarmored is 20 × 1.05 = 21.
    // For heals only two things count: Invulnerable armour or a modifier of 0 blocks them
    // entirely, while a modifier of 0.5 still lets all 25 points through.
    struct Case {
        const char* what;
        ArmorType armor;
        float modifier;
        DamageType type;
        float damage;
        const char* attackerTemplate;  // null: no attacker
        float lost;                    // hit points taken (negative: healed)
    } cases[] = {
        {"Normal on Light", ArmorType::Light, 1, DamageType::Normal, 10, "Test Footman", 9},
        {"Normal on Invulnerable", ArmorType::Invulnerable, 1, DamageType::Normal, 10,
         "Test Footman", 0},
        {"Siege on Fortified, halved", ArmorType::Fortified, 0.5f, DamageType::Siege, 10,
         "Test Footman", 6.5f},
        {"no attacker applies in full", ArmorType::Unarmored, 1, DamageType::Piercing, 20, nullptr,
         21},
        {"same tag takes nothing", ArmorType::Unarmored, 1, DamageType::Chaos, 10, "Test Grunt", 0},
        {"heal ignores table and modifier", ArmorType::Heavy, 0.5f, DamageType::Chaos, -25,
         "Test Footman", -25},
        {"heal on Invulnerable does nothing", ArmorType::Invulnerable, 1, DamageType::Chaos, -25,
         "Test Footman", 0},
        {"heal with modifier 0 does nothing", ArmorType::Unarmored, 0, DamageType::Chaos, -25,
         "Test Footman", 0},
        {"a minion heals a minion", ArmorType::Unarmored, 1, DamageType::Chaos, -5, "Test Grunt",
         -5},
    };
    // Each case gets a new target and attacker, so armour, modifier and lost hit points do not
    // carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseBehaviour& target = planted("Test Grunt", kOpenLane);
        target.armortype = c.armor;
        target.damageModifier = c.modifier;
        GameObject* attacker = nullptr;
        if (c.attackerTemplate)
            attacker = &planted(c.attackerTemplate, kOpenLane + glm::vec3(30, 0, 0)).gameObject();
        const float before = target.hitpoint;
        target.OnDamage(c.type, c.damage, attacker);
        EXPECT_NEAR(before - target.hitpoint, c.lost, 1e-4f);
        EXPECT_FALSE(target.alreadyDiedOnce);
        engine().destroy(target.gameObject());
        if (attacker)
            engine().destroy(*attacker);
        // Both units of the case are cleared away before the next pair is put on the same spot.
        engine().step();
    }
}

TEST_F(DamageTest, CriticalHitsShowRedAtTheAttackerAndHealsShowGreenAtTheUnit) {
    BaseBehaviour& footman = planted("Test Footman", kOpenLane);
    BaseBehaviour& grunt = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 40));
    grunt.armortype = ArmorType::Unarmored;
    // The pool is large enough for the grunt to outlive every hit of this test.
    grunt.maxHitPoint = grunt.hitpoint = 500;
    // A multiplier above 1 on the attacker marks the hit as critical. It does not scale the hit
    // again: the text shows the 40 that was passed in, not 80.
    footman.damageMultiplier = 2;
    grunt.OnDamage(DamageType::Chaos, 40, &footman.gameObject());
    // A heal from an attacker in a critical strike shows only the heal.
    grunt.OnDamage(DamageType::Chaos, -25.7f, &footman.gameObject());
    engine().step();
    std::vector<WorldText*> texts = floatingTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "40");
    EXPECT_EQ(texts[0]->color, glm::vec4(1, 0, 0, 1));
    // The two units are 40 apart along z, so comparing z alone tells at which of them a text
    // appeared.
    EXPECT_NEAR(texts[0]->gameObject().parent()->transform().position().z,
                footman.transform().position().z, 1e-3f);
    // The 25.7 healed is shown without its sign and cut to a whole number, not rounded to 26.
    EXPECT_EQ(texts[1]->text, "25");
    EXPECT_EQ(texts[1]->color, glm::vec4(0, 1, 0, 1));
    EXPECT_NEAR(texts[1]->gameObject().parent()->transform().position().z,
                grunt.transform().position().z, 1e-3f);
    // A plain hit shows nothing; the texts fade and go.
    footman.damageMultiplier = 1;
    grunt.OnDamage(DamageType::Chaos, 10, &footman.gameObject());
    engine().step();
    // These are still the two texts from before; the plain hit has added none.
    EXPECT_EQ(floatingTexts().size(), 2u);
    engine().advance(2);
    EXPECT_TRUE(floatingTexts().empty());
}

TEST_F(DamageTest, AMinionPaysItsBountyOnceAndHalfPlusOneWhenTheKingKillsIt) {
    // A kill by the King pays price / 2 + 1 in integer division: 5 gives 2 + 1 = 3, and 0 still
    // gives 1. It is also counted as a leak, on top of counting as a kill.
    struct Case {
        int price;
        bool byKing;
        int gold;
        int leaked;
        const char* shown;
    } cases[] = {{5, false, 5, 0, "+5"},
                 {5, true, 3, 1, "+3"},
                 {0, true, 1, 1, "+1"},
                 {4, false, 4, 0, "+4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "price " << c.price << (c.byKing ? " by King" : ""));
        // The kill and leak counters are compared with absolute values below, so each case has to
        // begin from a newly opened match.
        open();
        BaseBehaviour& grunt = planted("Test Grunt", kOpenLane);
        grunt.price = c.price;
        bank().MinionsLeft(2);  // another minion is still out: the wave goes on
        GameObject* killer =
            c.byKing ? &king().gameObject() : &planted("Test Footman", kOpenLane).gameObject();
        const int gold = bank().gold;
        kill(grunt, killer);
        // Later hits, a second death and the tutorial's direct kill change nothing more.
        kill(grunt, killer);
        // OnDeath is called directly here, past the hit points, so the guard against a second
        // death has to sit in the death itself and not only in the damage entry.
        grunt.OnDeath(killer);
        EXPECT_EQ(bank().gold - gold, c.gold);
        EXPECT_EQ(bank().minionsLeft, 1);
        EXPECT_EQ(flow().enemiesKilled, 1);
        EXPECT_EQ(flow().enemiesLeaked, c.leaked);
        EXPECT_TRUE(grunt.alreadyDiedOnce);
        EXPECT_TRUE(grunt.froozen);
        engine().step();
        std::vector<WorldText*> texts = floatingTexts();
        // A single text after three attempts shows that the bounty was announced once as well as
        // paid once.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, c.shown);
        // The body is gone from the scans at once, the object a second later.
        EXPECT_FALSE(grunt.ownCollider);
        EXPECT_FALSE(grunt.ownAgent);
        Ref<GameObject> body(grunt.gameObject());
        // The two waits look at the body on either side of its removal: still there after about
        // 0.5 s, gone after about 1.1 s.
        engine().advance(0.5);
        EXPECT_TRUE(body);
        engine().advance(0.6);
        EXPECT_FALSE(body);
    }
}

TEST_F(DamageTest, ADeadLegionnaireStaysAsADeadLegionnaireAndTakesLaterHitsWithoutDyingAgain) {
    BaseBehaviour& footman = planted("Test Footman", kOpenLane);
    BaseBehaviour& grunt = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 40));
    // The count must still be 3 at the end: a legionnaire's death neither pays gold nor takes a
    // minion off the wave.
    bank().MinionsLeft(3);
    const int gold = bank().gold;
    kill(footman, &grunt.gameObject());
    ASSERT_EQ(flow().DeadLegionnaires.size(), 1u);
    EXPECT_EQ(flow().DeadLegionnaires[0], &footman.gameObject());
    footman.OnDamage(DamageType::Chaos, 5, &grunt.gameObject());
    // A heal on the dead unit must not bring it back into play or enter it in the list a second
    // time.
    footman.OnDamage(DamageType::Chaos, -20, nullptr);
    EXPECT_EQ(flow().DeadLegionnaires.size(), 1u);
    EXPECT_EQ(bank().gold, gold);
    EXPECT_EQ(bank().minionsLeft, 3);
    // Three seconds is well beyond the one second after which a dead minion's object is removed,
    // so a legionnaire treated the same way would be gone by now.
    engine().advance(3);
    // It stays in the scene without body, agent, obstacle or routines.
    Ref<GameObject> body(footman.gameObject());
    EXPECT_TRUE(body);
    EXPECT_EQ(footman.gameObject().getComponent<Collider>(), nullptr);
    EXPECT_EQ(footman.gameObject().getComponent<NavAgent>(), nullptr);
    EXPECT_EQ(footman.gameObject().getComponent<NavObstacle>(), nullptr);
    EXPECT_EQ(footman.runningRoutines(), 0);
}

TEST_F(DamageTest, TheLastMinionOfAWaveEndsItWhateverKillsIt) {
    startMatch();
    startWaveNow();
    engine().advance(12);  // the scene's first wave has spawned
    std::vector<BaseBehaviour*> minions;
    object("/MinionsAlive").getComponentsInChildren<BaseBehaviour>(minions);
    // With fewer than two minions the loop below would kill nobody, and the state before the last
    // death would go unchecked.
    ASSERT_GE(minions.size(), 2u);
    ASSERT_EQ(bank().minionsLeft, static_cast<int>(minions.size()));
    BaseBehaviour& king = this->king();
    const int gold = bank().gold;
    int bounty = 0;
    // The list of the dead and the aggro flag are filled by hand, so that the end of the wave has
    // something to clear and a premature end would show.
    flow().DeadLegionnaires.emplace_back(king.gameObject());
    flow().legionniareAggro = true;
    // The loop stops one short of the end and leaves the last minion alive. Writing i + 1 < size()
    // avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < minions.size(); ++i) {
        bounty += minions[i]->price;
        kill(*minions[i], nullptr);
    }
    engine().step();
    EXPECT_EQ(bank().gold - gold, bounty);
    EXPECT_TRUE(flow().waveActive);
    EXPECT_EQ(bank().minionsLeft, 1);
    EXPECT_EQ(flow().DeadLegionnaires.size(), 1u);
    EXPECT_TRUE(flow().legionniareAggro);
    // The last one, by a damage-over-time tick without a living caster. Its death ends the
    // wave at once, and the build phase that follows pays its income beside the bounty.
    bounty += minions.back()->price;
    kill(*minions.back(), nullptr);
    // Only a lower bound can be checked, since the income of the build phase may already be
    // included.
    EXPECT_GE(bank().gold - gold, bounty);
    // No frame has run since the kill, so the count, the list and the flag are all cleared inside
    // the death call itself.
    EXPECT_EQ(bank().minionsLeft, 0);
    EXPECT_TRUE(flow().DeadLegionnaires.empty());
    EXPECT_FALSE(flow().legionniareAggro);
    engine().step(2);
    EXPECT_FALSE(flow().waveActive);
    EXPECT_EQ(flow().enemiesKilled, static_cast<int>(minions.size()));
    // These minions died without a killer; a leak is counted only when the King is the one who
    // kills.
    EXPECT_EQ(flow().enemiesLeaked, 0);
}

TEST_F(DamageTest, TheKingLowOnHealthSwipesTheCameraOncePerWaveAndItsDeathEndsTheMatch) {
    BaseBehaviour& king = this->king();
    GameObject& end = object("/Main UI/GameOverSinglePlayer");
    ASSERT_FALSE(end.activeSelf());
    // The King starts at 12 % of his hit points, and the first hit takes him to 8 %, across the
    // limit for the camera move. The second leaves him at 6 %, still below it, where nothing may
    // be triggered again.
    king.hitpoint = 0.12f * king.maxHitPoint;
    king.OnDamage(DamageType::Chaos, 0.04f * king.maxHitPoint, nullptr);
    EXPECT_TRUE(flow().alreadySwitchToKingCameraOnce);
    EXPECT_FLOAT_EQ(flow().cameraMoveTime, 1.5f);
    EXPECT_TRUE(animator("/Main Camera").isTriggerSet("SwipeUp"));
    // The trigger is cleared by hand, because otherwise it would still be set from the first hit
    // and a second swipe could not be told apart.
    animator("/Main Camera").resetTrigger("SwipeUp");
    king.OnDamage(DamageType::Chaos, 0.02f * king.maxHitPoint, nullptr);
    EXPECT_FALSE(animator("/Main Camera").isTriggerSet("SwipeUp"));
    EXPECT_FALSE(end.activeSelf());
    bank().MinionsLeft(1);
    kill(king, nullptr);
    EXPECT_TRUE(end.activeSelf());
    // The King is entered among the dead legionnaires like any other unit on that side.
    EXPECT_EQ(flow().DeadLegionnaires.size(), 1u);
}

}  // namespace
}  // namespace kw::test
