// Timed buffs, regeneration and the health bar.
#include <gtest/gtest.h>

#include "platform/ui/widget_rect.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {
namespace {

// Two footmen stand ten units apart with an aggro range of 0. The buff changes unit while its
// routine runs on caster, so the two lifetimes can be tested apart. Both are held by Ref, which
// reads as empty once the object is gone.
class BuffsTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        BaseBehaviour& u = planted("Test Footman", kOpenLane);
        u.aggroRange = 0;
        unit = u;
        // The buffs run on the caster's component, as the abilities start them.
        BaseBehaviour& c = planted("Test Footman", kOpenLane + glm::vec3(10, 0, 0));
        c.aggroRange = 0;
        caster = c;
    }
    // The caster counts as the source unless another buffer is passed; that matters for DoT, whose
    // ticks are hits from the source. The routine runs up to its first wait inside startRoutine,
    // so cases may check the changed value right after the call.
    void give(int duration, float amount, const char* stat, GameObject* buffer = nullptr) {
        caster->startRoutine(unit->Buff(duration, amount, DamageType::Chaos, stat,
                                        buffer ? buffer : &caster->gameObject()));
    }
    Ref<BaseBehaviour> unit, caster;
};

TEST_F(BuffsTest, AnAttackSpeedChangeDoesNotCompoundAndOnlyTheBuffThatMadeItTakesItBack) {
    unit->attackSpeed = 2;
    give(5, 0.25f, "AttackSpeed");
    EXPECT_FLOAT_EQ(unit->attackSpeed, 1.5f);
    EXPECT_TRUE(unit->myBuffs.aSBuffActive);
    engine().advance(2);
    give(5, 0.25f, "AttackSpeed");
    EXPECT_FLOAT_EQ(unit->attackSpeed, 1.5f);
    engine().advance(3.2);
    EXPECT_FLOAT_EQ(unit->attackSpeed, 2);  // the first ended: the interval before both
    EXPECT_FALSE(unit->myBuffs.aSBuffActive);
    // The second changed nothing, so its end must not bring back the shortened interval.
    engine().advance(2.2);
    EXPECT_FLOAT_EQ(unit->attackSpeed, 2);
    EXPECT_FALSE(unit->myBuffs.aSBuffActive);
    // Duration 0 applies and takes back at once.
    unit->attackSpeed = 2;
    give(0, 0.5f, "AttackSpeed");
    EXPECT_FLOAT_EQ(unit->attackSpeed, 2);
    EXPECT_FALSE(unit->myBuffs.aSBuffActive);
}

TEST_F(BuffsTest, DamageOverTimeTicksTenTimesASecondAndOnceMoreForThreeToNineSeconds) {
    // A tick takes a tenth of the amount, so 20 takes 2 points: 1 s costs 10 × 2 = 20 and 3 s
    // costs 31 × 2 = 62.
    struct Case {
        int duration;
        int ticks;
    } cases[] = {{1, 10}, {2, 20}, {3, 31}, {5, 51}, {9, 91}, {10, 100}};
    unit->armortype = ArmorType::Unarmored;
    // The source has to be a minion, because hits between units of the same tag take nothing.
    BaseBehaviour& poisoner = planted("Test Grunt", kOpenLane + glm::vec3(0, 0, 60));
    poisoner.aggroRange = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " s");
        unit->maxHitPoint = unit->hitpoint = 1e6f;
        // Regeneration would give back part of the damage and spoil the tick count.
        unit->hpReg = 0;
        give(c.duration, 20, "DoT", &poisoner.gameObject());
        engine().advance(c.duration + 1.0);
        // The tolerance is a tenth of one tick, so a single tick too many or too few fails, while
        // the rounding of floats near a million, 0.0625 apart, passes.
        EXPECT_NEAR(1e6f - unit->hitpoint, 2.0f * static_cast<float>(c.ticks), 0.2f);
    }
    // The ticks are hits from the caster: a legionnaire's DoT on a legionnaire takes nothing.
    unit->hitpoint = 100;
    give(1, 20, "DoT");
    EXPECT_FLOAT_EQ(unit->hitpoint, 100);
}

TEST_F(BuffsTest, MovementSpeedChangesTheAgentAndRestoresItAndNeedsAnAgent) {
    NavAgent& agent = *unit->ownAgent;
    agent.speed = 6;
    give(2, 0.5f, "MovementSpeed");
    EXPECT_FLOAT_EQ(agent.speed, 3);
    give(2, 0.5f, "MovementSpeed");
    EXPECT_FLOAT_EQ(agent.speed, 3);
    engine().advance(2.5);
    EXPECT_FLOAT_EQ(agent.speed, 6);  // the unit is not left slowed by the overlapping second
    EXPECT_FALSE(unit->myBuffs.mSBuffActive);
    // Without an agent nothing changes.
    engine().destroy(agent);
    engine().step();
    give(2, 0.5f, "MovementSpeed");
    EXPECT_FALSE(unit->myBuffs.mSBuffActive);
    // An unknown stat does nothing at all.
    const float interval = unit->attackSpeed;
    give(2, 0.5f, "Attackspeed");
    EXPECT_FLOAT_EQ(unit->attackSpeed, interval);
}

TEST_F(BuffsTest, RegenerationBuffsAddAndEachEndTakesBackOnlyItsOwnAmount) {
    unit->maxHitPoint = 1000;
    unit->hitpoint = 500;
    // The shorter buff ends first in one order and last in the other; either way the
    // regeneration returns to what it was, and a bonus added meanwhile (an aura) stays.
    struct Case {
        int firstDuration, secondDuration;
    } cases[] = {{3, 1}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firstDuration << " s then " << c.secondDuration);
        unit->hpReg = 0;
        give(c.firstDuration, 5, "HealthReg");
        EXPECT_TRUE(unit->myBuffs.healthregbuff);
        give(c.secondDuration, 2, "HealthReg");
        EXPECT_FLOAT_EQ(unit->hpReg, 7);
        unit->hpReg += 4;
        engine().advance(1.5);
        EXPECT_FLOAT_EQ(unit->hpReg, c.firstDuration == 1 ? 6 : 9);
        engine().advance(2);
        EXPECT_FLOAT_EQ(unit->hpReg, 4);
        EXPECT_FALSE(unit->myBuffs.healthregbuff);
    }
    EXPECT_GT(unit->hitpoint, 500 + 10);
}

TEST_F(BuffsTest, ABuffOutlivesTheUnitItWasOnWithoutTouchingIt) {
    give(3, 0.5f, "AttackSpeed");
    give(3, 10, "DoT");
    give(3, 5, "HealthReg");
    engine().destroy(unit->gameObject());
    // Four seconds take all three routines past their ends, where each has a value to write back
    // to a unit that is gone.
    engine().advance(4);
    EXPECT_FALSE(unit);
    EXPECT_TRUE(caster);
}

TEST_F(BuffsTest, RegenerationStopsAtTheMaximumAndOnlyTheKingKeepsItsTemplateValue) {
    BaseBehaviour& footman = make("Test Footman", kOpenLane + glm::vec3(0, 0, 30));
    footman.hpReg = 5;
    engine().step();
    EXPECT_FLOAT_EQ(footman.hpReg, 0);
    BaseBehaviour& king = this->king();
    EXPECT_FLOAT_EQ(king.hpReg, 2);
    king.hitpoint = king.maxHitPoint - 10;
    // Just over one second gives exactly one second's worth, 2 points; a rate applied every frame
    // would give slightly more.
    engine().advance(1.02);
    EXPECT_FLOAT_EQ(king.hitpoint, king.maxHitPoint - 8);

    unit->maxHitPoint = 100;
    unit->hitpoint = 95;
    // An unclamped tick would lead to 95 + 10 = 105.
    unit->hpReg = 10;
    engine().advance(1.02);
    EXPECT_FLOAT_EQ(unit->hitpoint, 100);
}

TEST_F(BuffsTest, TheHealthBarFollowsTheHitPointsAndKeepsItsHeight) {
    const Json bar = Json::parse(R"({"name": "Barred", "tag": "Legionnaire",
        "components": [{"type": "BaseBehaviour", "maxHitPoint": 200,
                        "healthBar": "./Healthbar/Fill"}],
        "children": [{"name": "Healthbar", "children": [{"name": "Fill", "components": [
            {"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "offsetMin": [0, 0], "offsetMax": [100, 12]}]}]}]})");
    GameObject& copy = engine().instantiate(engine().addTemplate(bar), kOpenLane, {1, 0, 0, 0});
    engine().step();
    BaseBehaviour& barred = *copy.getComponent<BaseBehaviour>();
    WidgetRect& fill = *barred.healthBar;
    barred.hitpoint = 50;
    // The bar is redrawn by a routine, hence the wait. 50 of 200 hit points is a quarter, and a
    // quarter of the full width of 100 is 25.
    engine().advance(0.25);
    EXPECT_FLOAT_EQ(fill.sizeDelta().x, 25);
    EXPECT_FLOAT_EQ(fill.sizeDelta().y, 12);
    // Death hides the bar.
    barred.OnDamage(DamageType::Chaos, 100, nullptr);
    EXPECT_FALSE(copy.findChild("Healthbar")->activeSelf());
    // A unit without a bar runs the routine without effect.
    EXPECT_FALSE(unit->healthBar);
    engine().advance(0.5);
}

}  // namespace
}  // namespace kw::test
