// The two heals on the game's lane: whom they choose, when a heal is worth casting, their
// cooldowns and clocks, the heal-over-time, their effects, and targets or casters that vanish.
#include <gtest/gtest.h>

#include "abilities/greater_heal.h"
#include "abilities/heal.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {
namespace {

glm::vec3 spot(int i) {
    return kOpenLane + glm::vec3(0, 0, 25.0f * static_cast<float>(i));
}

class HealTest : public UnitTest {
protected:
    // A healer planted at `at`, its heal-over-time set to `hotHeal` before it starts (the
    // greater healer's template gives 5). Healers heal on their first pass: wound a unit before
    // placing its healer to see that pass.
    BaseBehaviour& healer(const char* name, glm::vec3 at, int hotHeal = 0) {
        BaseBehaviour& u = make(name, at);
        if (auto* greater = u.gameObject().getComponent<GreaterHeal>())
            greater->hotHeal = hotHeal;
        engine().step();
        u.ownAgent->setEnabled(false);
        return u;
    }
    int effectsNamed(const std::string& name) {
        int n = 0;
        for (GameObject* root : engine().liveRoots())
            n += root->name() == name && !root->isPendingDestroy() ? 1 : 0;
        return n;
    }
    // Freezes a unit's ally list as it stands, so that a case decides what the healer sees.
    static void holdScan(BaseBehaviour& u) { u.stopRoutine("UpdateLegionnaireAllies"); }
    static void resumeScan(BaseBehaviour& u) {
        u.startRoutine("UpdateLegionnaireAllies", u.UpdateLegionnaireAllies());
    }
};

const char* const kHealers[] = {"Test Healer", "Test Greater Healer"};

TEST_F(HealTest, AHealIsCastOnlyWhenItFitsOrTheUnitIsBelowAQuarter) {
    struct Case {
        float hitpoint, max, amount;
        bool heals;
        float after;
    } cases[] = {
        {50, 100, 10, true, 60},     // fits
        {95, 100, 10, false, 95},    // would overheal and is above a quarter
        {90, 100, 10, false, 90},    // exactly full is not "below": no heal
        {20, 100, 90, true, 100},    // below a quarter: topped up to exactly full
        {24, 100, 80, true, 100},    // same, just below the line
        {25, 100, 80, false, 25},    // at a quarter it must fit
        {100, 100, 10, false, 100},  // not wounded
        {1, 100, 10, true, 11},      // fits, far below a quarter
    };
    BaseBehaviour& target = planted("Test Support Ally", spot(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hitpoint << "/" << c.max << " +" << c.amount);
        target.maxHitPoint = c.max;
        target.hitpoint = c.hitpoint;
        ASSERT_EQ(Heal::needsHeal(target, c.amount), c.heals);
        if (c.heals)
            Heal::applyHeal(target, c.amount, target.gameObject());
        EXPECT_FLOAT_EQ(target.hitpoint, c.after);
    }
    // A unit that has died is never healed, whatever its numbers say.
    target.hitpoint = 10;
    target.alreadyDiedOnce = true;
    EXPECT_FALSE(Heal::needsHeal(target, 10));
    target.alreadyDiedOnce = false;
}

TEST_F(HealTest, TheLowestShareIsChosenTiesKeepTheEarlierAndAFallenAllyHoldsThePass) {
    BaseBehaviour& self = planted("Test Support Ally", spot(0));
    BaseBehaviour& a = planted("Test Support Ally", spot(0) + glm::vec3(1, 0, 0));
    BaseBehaviour& b = planted("Test Support Ally", spot(0) + glm::vec3(2, 0, 0));
    BaseBehaviour& c = planted("Test Support Ally", spot(0) + glm::vec3(3, 0, 0));
    holdScan(self);  // the list below is the scan's result
    self.legionnairesWithinRange = {Ref<GameObject>(a.gameObject()),
                                    Ref<GameObject>(b.gameObject()),
                                    Ref<GameObject>(c.gameObject())};
    struct Case {
        const char* what;
        float self, a, b, c;  // hit points of 200
        BaseBehaviour* chosen;
    } cases[] = {
        {"the caster when all are full", 200, 200, 200, 200, &self},
        {"the most wounded", 200, 150, 50, 120, &b},
        {"equal shares: the earlier in the list", 200, 100, 100, 150, &a},
        {"the caster wins a tie", 100, 100, 150, 100, &self},
        {"a fallen ally holds the choice", 200, 0, 10, 150, &a},
    };
    Ref<BaseBehaviour> working;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        self.hitpoint = k.self;
        a.hitpoint = k.a;
        b.hitpoint = k.b;
        c.hitpoint = k.c;
        EXPECT_EQ(Heal::chooseTarget(self, working), k.chosen);
    }
    // An ally destroyed since the scan is passed over.
    self.hitpoint = a.hitpoint = c.hitpoint = 200;
    b.hitpoint = 10;
    engine().destroy(b.gameObject());
    engine().step();
    a.hitpoint = 150;
    EXPECT_EQ(Heal::chooseTarget(self, working), &a);
}

TEST_F(HealTest, AMinionHealerHealsItsFellowMinionsAndNeverTheLegionnairesItFights) {
    // Further apart than their attack range, so the two sides only see each other.
    BaseBehaviour& legionnaire = planted("Test Support Ally", spot(0) + glm::vec3(4, 0, 0));
    BaseBehaviour& minion = planted("Test Support Minion", spot(0) + glm::vec3(0, 0, 1));
    legionnaire.hitpoint = 20;  // the lowest share in range, but an enemy
    minion.hitpoint = 150;
    BaseBehaviour& caster = healer("Test Minion Healer", spot(0));
    engine().advance(0.5);
    EXPECT_FLOAT_EQ(legionnaire.hitpoint, 20);
    EXPECT_FLOAT_EQ(minion.hitpoint, 160);
    EXPECT_FLOAT_EQ(caster.hitpoint, caster.maxHitPoint);
}

TEST_F(HealTest, BothHealersHealTheWoundedAllyAndWaitTheirCooldown) {
    std::vector<Ref<BaseBehaviour>> allies;
    for (int i = 0; i < 2; ++i) {
        BaseBehaviour& ally = planted("Test Support Ally", spot(i));
        ally.hitpoint = 100;  // of 200
        healer(kHealers[i], spot(i) + glm::vec3(2, 0, 0));
        allies.emplace_back(ally);
    }
    engine().advance(0.5);
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(allies[i]->hitpoint, 110) << kHealers[i];
    engine().advance(9);  // before the 10 s cooldown has run out
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(allies[i]->hitpoint, 110) << kHealers[i];
    engine().advance(1.5);
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(allies[i]->hitpoint, 120) << kHealers[i];
}

TEST_F(HealTest, AFrozenCasterOnlyCastsTheGreaterHealAndAPauseOnlyStallsTheHeal) {
    struct Case {
        const char* healer;
        bool frozenHeals;
        bool pausedHeals;
    } cases[] = {{kHealers[0], false, false}, {kHealers[1], true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.healer);
        open();
        BaseBehaviour& ally = planted("Test Support Ally", spot(0));
        ally.hitpoint = 100;
        BaseBehaviour& caster = make(c.healer, spot(0) + glm::vec3(2, 0, 0));
        caster.froozen = true;  // stays set: the unit's start does not touch it
        if (auto* greater = caster.gameObject().getComponent<GreaterHeal>())
            greater->hotHeal = 0;
        engine().step();
        caster.ownAgent->setEnabled(false);
        engine().advance(3);
        EXPECT_FLOAT_EQ(ally.hitpoint, c.frozenHeals ? 110 : 100);

        open();
        BaseBehaviour& wounded = planted("Test Support Ally", spot(0));
        wounded.hitpoint = 100;
        healer(c.healer, spot(0) + glm::vec3(2, 0, 0));
        engine().advance(0.5);
        EXPECT_FLOAT_EQ(wounded.hitpoint, 110);
        engine().clock().timeScale = 0;
        engine().step(60 * 11);  // longer than the cooldown, in real time
        EXPECT_FLOAT_EQ(wounded.hitpoint, c.pausedHeals ? 120 : 110);
        engine().clock().timeScale = 1;
    }
}

TEST_F(HealTest, TheHealOverTimeRaisesRegenerationForItsDurationAndAddsUp) {
    BaseBehaviour& ally = planted("Test Support Ally", spot(0));
    ally.hitpoint = 50;
    BaseBehaviour& first = healer(kHealers[1], spot(0) + glm::vec3(2, 0, 0), 5);
    BaseBehaviour& second = healer(kHealers[1], spot(0) + glm::vec3(-2, 0, 0), 5);
    // Both chose the ally on their first pass; each adds 5 for 3 s, without a flag.
    EXPECT_FLOAT_EQ(ally.hitpoint, 70);
    EXPECT_FLOAT_EQ(ally.hpReg, 10);
    EXPECT_FLOAT_EQ(first.hpReg, 0);
    EXPECT_FLOAT_EQ(second.hpReg, 0);
    engine().advance(2.5);
    EXPECT_FLOAT_EQ(ally.hpReg, 10);
    engine().advance(1);
    EXPECT_FLOAT_EQ(ally.hpReg, 0);
}

TEST_F(HealTest, AHealOverTimeOutlivesItsCasterAndATargetThatVanishesStopsNothing) {
    // The caster dies mid-way: the heal already cast runs its course and is taken back.
    BaseBehaviour& ally = planted("Test Support Ally", spot(0));
    ally.hitpoint = 100;
    BaseBehaviour& caster = healer(kHealers[1], spot(0) + glm::vec3(2, 0, 0), 5);
    ASSERT_FLOAT_EQ(ally.hpReg, 5);
    kill(caster, nullptr);
    engine().step();
    EXPECT_EQ(caster.gameObject().getComponent<GreaterHeal>(), nullptr);
    EXPECT_FLOAT_EQ(ally.hpReg, 5);
    engine().advance(3.5);
    EXPECT_FLOAT_EQ(ally.hpReg, 0);

    // The target is destroyed mid-way: the caster goes on and heals the next one who needs it.
    BaseBehaviour& doomed = planted("Test Support Ally", spot(1));
    BaseBehaviour& next = planted("Test Support Ally", spot(1) + glm::vec3(0, 0, 1));
    doomed.hitpoint = 100;
    healer(kHealers[1], spot(1) + glm::vec3(2, 0, 0), 5);
    ASSERT_FLOAT_EQ(doomed.hpReg, 5);
    engine().destroy(doomed.gameObject());
    engine().advance(1);
    next.hitpoint = 100;
    engine().advance(9.2);  // the cooldown ends 10 s after the first heal
    EXPECT_FLOAT_EQ(next.hitpoint, 110);
    EXPECT_FLOAT_EQ(next.hpReg, 5);
}

TEST_F(HealTest, TheEffectShowsAboveTheHealedUnitForOneAndAHalfSeconds) {
    for (const char* name : kHealers) {
        SCOPED_TRACE(name);
        open();
        BaseBehaviour& ally = planted("Test Support Ally", spot(0));
        ally.hitpoint = 100;
        BaseBehaviour& caster = healer(name, spot(0) + glm::vec3(2, 0, 0));
        engine().advance(0.3);
        ASSERT_FLOAT_EQ(ally.hitpoint, 110);
        EXPECT_FLOAT_EQ(caster.time, -0.5f);
        GameObject* effect = engine().find("Test Support Heal Effect");
        ASSERT_NE(effect, nullptr);
        const glm::vec3 offset = effect->transform().position() - ally.transform().position();
        EXPECT_NEAR(glm::length(offset - glm::vec3(0, 1, 0)), 0, 1e-4);
        engine().advance(1.0);
        EXPECT_EQ(effectsNamed("Test Support Heal Effect"), 1);
        engine().advance(0.6);
        EXPECT_EQ(effectsNamed("Test Support Heal Effect"), 0);
    }
}

TEST_F(HealTest, NoHealGoesToADeadAllyOrComesFromADeadCaster) {
    for (const char* name : kHealers) {
        SCOPED_TRACE(name);
        open();
        BaseBehaviour& fallen = planted("Test Support Ally", spot(0));
        BaseBehaviour& wounded = planted("Test Support Ally", spot(0) + glm::vec3(1, 0, 0));
        kill(fallen, nullptr);
        const float fallenHitpoint = fallen.hitpoint;
        BaseBehaviour& caster = healer(name, spot(0) + glm::vec3(2, 0, 0));
        // A fallen ally still in the list has the lowest share and holds the choice: no heal.
        holdScan(caster);
        caster.legionnairesWithinRange = {Ref<GameObject>(fallen.gameObject()),
                                          Ref<GameObject>(wounded.gameObject())};
        wounded.hitpoint = 100;
        engine().advance(2.5);
        EXPECT_FLOAT_EQ(fallen.hitpoint, fallenHitpoint);
        EXPECT_FLOAT_EQ(wounded.hitpoint, 100);
        // The next scan drops it, and the pass after heals the wounded one.
        resumeScan(caster);
        engine().advance(1.6);
        EXPECT_FLOAT_EQ(wounded.hitpoint, 110);
        // The caster dies: its heal goes with it.
        kill(caster, nullptr);
        engine().advance(15);
        EXPECT_FLOAT_EQ(wounded.hitpoint, 110);
    }
}

TEST_F(HealTest, TheKingsBoughtHealFillsAKingBelowAQuarterOrHealsTheLowerShareNearIt) {
    struct Case {
        const char* what;
        float king;         // of 1500
        float legionnaire;  // of 200, standing by the King
        bool kingFilled, legionnaireFilled;
    } cases[] = {
        {"a King below a quarter is filled up", 300, 200, true, false},
        {"a King above a quarter is left: 10000 never fits", 600, 200, false, false},
        {"the legionnaire with the lower share goes first", 300, 20, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        BaseBehaviour& k = king();
        BaseBehaviour& ally =
            planted("Test Support Ally", k.transform().position() + glm::vec3(4, 0, 0));
        engine().advance(1.6);  // the King's ally scan has found it
        // As the King's spell shop gives it: the King's first child, shown, is the effect.
        GameObject* effect = k.gameObject().child(0);
        effect->setActive(true);
        auto& heal = static_cast<Heal&>(
            k.gameObject().addComponent(engine().types().find("Heal")->create()));
        heal.healAmount = 10000;
        heal.cooldown = 600;
        heal.TargetEffect(effect);
        k.hitpoint = c.king;
        ally.hitpoint = c.legionnaire;
        engine().advance(0.5);
        // The King regenerates 2 a second on top.
        EXPECT_NEAR(k.hitpoint, c.kingFilled ? k.maxHitPoint : c.king, 2.0f);
        EXPECT_FLOAT_EQ(ally.hitpoint, c.legionnaireFilled ? ally.maxHitPoint : c.legionnaire);
        const bool cast = c.kingFilled || c.legionnaireFilled;
        EXPECT_EQ(effectsNamed(effect->name()), cast ? 1 : 0);
        if (!cast)
            continue;
        // Wounded again, nobody is healed before the 600 s cooldown has run out.
        k.hitpoint = 300;
        ally.hitpoint = 20;
        engine().advance(30);
        EXPECT_LT(k.hitpoint, 0.25f * k.maxHitPoint);
        EXPECT_FLOAT_EQ(ally.hitpoint, 20);
    }
}

}  // namespace
}  // namespace kw::test
