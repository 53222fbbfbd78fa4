// The unit record: its content names, and the values every unit starts with whatever its
// template held.
#include <gtest/gtest.h>

#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {
namespace {

class BaseBehaviourTest : public ::testing::Test {
protected:
    // Templates name their components as text, so the types must be registered before spawn loads
    // one. The engine member is already built when this body runs, although it is declared further
    // down.
    BaseBehaviourTest() { registerAllComponents(engine.types()); }

    BaseBehaviour& spawn(const std::string& name, const std::string& tag) {
        // Several values are ones a started unit must not keep: hitpoint 3 of 240, bonusDamage 12,
        // multiplier 0.5 and navmeshActive true. Values equal to the expected ones would prove
        // nothing about the start.
        Json unit = {{"name", name},
                     {"tag", tag},
                     {"components",
                      {{{"type", "BaseBehaviour"},
                        {"maxHitPoint", 240},
                        {"hitpoint", 3},
                        {"bonusDamage", 12},
                        {"bonusAttackSpeedMultiplier", 0.5},
                        {"hpReg", 5},
                        {"attackSpeed", 1.7},
                        {"navmeshActive", true},
                        {"armortype", "Fortified"},
                        {"damagetype", "Siege"}}}}};
        GameObject& original = engine.addTemplate(unit);
        GameObject& copy = engine.instantiate(original);
        engine.step();
        return *copy.getComponent<BaseBehaviour>();
    }

    Engine engine;
};

TEST_F(BaseBehaviourTest, AStartedUnitIsAtFullHealthWithoutBonusesAndOnlyTheKingRegenerates) {
    // The Footman and the King share a tag and a template hpReg of 5, so 0 against 5 shows that
    // the name decides who regenerates.
    const struct {
        const char* name;
        const char* tag;
        float regeneration;
    } cases[] = {{"Footman", "Legionnaire", 0}, {"Gnoll", "Minion", 0}, {"King", "Legionnaire", 5}};
    for (const auto& c : cases) {
        const BaseBehaviour& unit = spawn(c.name, c.tag);
        EXPECT_FLOAT_EQ(unit.hitpoint, 240) << c.name;
        EXPECT_FLOAT_EQ(unit.bonusDamage, 0) << c.name;
        EXPECT_FLOAT_EQ(unit.bonusAttackSpeedMultiplier, 1) << c.name;
        EXPECT_FLOAT_EQ(unit.hpReg, c.regeneration) << c.name;
        // The template holds no time; 1.7 is its attackSpeed carried over at the start.
        EXPECT_FLOAT_EQ(unit.time, 1.7f) << c.name;
        EXPECT_FALSE(unit.navmeshActive) << c.name;
        EXPECT_EQ(unit.ArmorType(), ArmorType::Fortified) << c.name;
        EXPECT_EQ(unit.DamageType(), DamageType::Siege) << c.name;
    }
}

TEST_F(BaseBehaviourTest, TheTypesAreWrittenByNameAndAnUnknownNameFailsTheLoad) {
    const ComponentType* type = engine.types().find("BaseBehaviour");
    // ASSERT rather than EXPECT, since the pointer is dereferenced below.
    ASSERT_NE(type, nullptr);
    BaseBehaviour unit;
    unit.armortype = ArmorType::Invulnerable;
    unit.damagetype = DamageType::Chaos;
    EXPECT_EQ(type->get(unit, *type->field("armortype")), "Invulnerable");
    EXPECT_EQ(type->get(unit, *type->field("damagetype")), "Chaos");
    // Plate is no armor type, and loading it must throw instead of falling back to a default.
    Json bad = {{"name", "Odd"},
                {"components", {{{"type", "BaseBehaviour"}, {"armortype", "Plate"}}}}};
    EXPECT_THROW(engine.addTemplate(bad), std::exception);
}

TEST_F(BaseBehaviourTest, TheConstructorDefaults) {
    // This unit is built directly and never joins the engine, so its values come from construction
    // alone, with no template or start behind them.
    BaseBehaviour unit;
    EXPECT_FLOAT_EQ(unit.hitpoint, 10);
    EXPECT_FLOAT_EQ(unit.maxHitPoint, 10);
    EXPECT_FLOAT_EQ(unit.baseDamage, 1);
    EXPECT_EQ(unit.attackRange, 1);
    EXPECT_FLOAT_EQ(unit.attackSpeed, 1);
    EXPECT_FLOAT_EQ(unit.damageModifier, 1);
    EXPECT_FLOAT_EQ(unit.projectileSpeed, 10);
    EXPECT_FLOAT_EQ(unit.bonusAttackSpeedMultiplier, 1);
    EXPECT_TRUE(unit.shouldWalk);
}

}  // namespace
}  // namespace kw
