// The damage table, its order of rules, and reading the two enumerations from content JSON.
#include "common/damage_types.h"

#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kw {
namespace {

using A = ArmorType;
using D = DamageType;

// One row of a table-driven test: the two arguments of DamageRatios::calculate and the ratio it
// must return. The enum fields may also hold numbers cast from outside the enumerations, which the
// test of unknown values depends on.
struct RatioCase {
    DamageType damage;
    ArmorType armor;
    float expected;
};

// Every cell of the table, each compared as the exact float literal.
TEST(DamageRatios, EveryCellOfTheTable) {
    // Five damage types against six armour types make 30 rows. Invulnerable has no rows here
    // because it follows a rule of its own, tested next. A new enumerator needs its rows added by
    // hand, as the loop sees only what is listed.
    const RatioCase cases[] = {
        {D::Piercing, A::Unarmored, 1.05f}, {D::Piercing, A::Light, 1.2f},
        {D::Piercing, A::Medium, 0.9f},     {D::Piercing, A::Heavy, 0.85f},
        {D::Piercing, A::Fortified, 0.7f},  {D::Piercing, A::Hero, 0.85f},
        {D::Normal, A::Unarmored, 1.05f},   {D::Normal, A::Light, 0.9f},
        {D::Normal, A::Medium, 1.15f},      {D::Normal, A::Heavy, 0.9f},
        {D::Normal, A::Fortified, 0.8f},    {D::Normal, A::Hero, 0.85f},
        {D::Magic, A::Unarmored, 1.05f},    {D::Magic, A::Light, 0.9f},
        {D::Magic, A::Medium, 0.8f},        {D::Magic, A::Heavy, 1.2f},
        {D::Magic, A::Fortified, 0.8f},     {D::Magic, A::Hero, 0.85f},
        {D::Siege, A::Unarmored, 1.05f},    {D::Siege, A::Light, 0.8f},
        {D::Siege, A::Medium, 0.8f},        {D::Siege, A::Heavy, 0.8f},
        {D::Siege, A::Fortified, 1.3f},     {D::Siege, A::Hero, 0.85f},
        {D::Chaos, A::Unarmored, 1.0f},     {D::Chaos, A::Light, 1.0f},
        {D::Chaos, A::Medium, 1.0f},        {D::Chaos, A::Heavy, 1.0f},
        {D::Chaos, A::Fortified, 1.0f},     {D::Chaos, A::Hero, 1.0f},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ rather than EXPECT_FLOAT_EQ, so a ratio that is off by one rounding step
        // fails.
        EXPECT_EQ(DamageRatios::calculate(c.damage, c.armor), c.expected)
            << damageTypeName(c.damage) << " against " << armorTypeName(c.armor);
    }
}

// Invulnerable is tested first: it wins over Chaos and over a damage value the table lacks.
TEST(DamageRatios, InvulnerableGivesZeroBeforeAnyOtherRule) {
    // The range covers the five real damage values, 0 to 4, and -1, 5 and 6 around them. If the
    // damage value were checked before the armour, those three would give 1 instead of 0.
    for (int d = -1; d <= 6; ++d) {
        EXPECT_EQ(DamageRatios::calculate(static_cast<DamageType>(d), A::Invulnerable), 0.0f)
            << "damage value " << d;
    }
}

TEST(DamageRatios, ValuesOutsideTheEnumerationsGiveOne) {
    // One argument is unknown in each row, and the neutral ratio 1 must come back whichever it is.
    // Armour 7 is the first value past Invulnerable, and damage 5 the first past Chaos.
    const RatioCase cases[] = {
        {D::Piercing, static_cast<A>(7), 1.0f}, {D::Siege, static_cast<A>(-1), 1.0f},
        {D::Magic, static_cast<A>(1000), 1.0f}, {D::Chaos, static_cast<A>(7), 1.0f},
        {static_cast<D>(5), A::Light, 1.0f},    {static_cast<D>(-1), A::Fortified, 1.0f},
    };
    for (const auto& c : cases) {
        // The message prints numbers because a value such as armour 7 has an empty name.
        EXPECT_EQ(DamageRatios::calculate(c.damage, c.armor), c.expected)
            << "damage " << static_cast<int>(c.damage) << " armour " << static_cast<int>(c.armor);
    }
}

TEST(DamageTypes, EnumerationsHaveTheirStoredValues) {
    // Content may give a type as a number, so reordering the enumerators would silently change
    // what that content means.
    static_assert(sizeof(ArmorType) == 4 && sizeof(DamageType) == 4);
    EXPECT_EQ(static_cast<int32_t>(A::Unarmored), 0);
    EXPECT_EQ(static_cast<int32_t>(A::Hero), 5);
    EXPECT_EQ(static_cast<int32_t>(A::Invulnerable), 6);
    EXPECT_EQ(static_cast<int32_t>(D::Piercing), 0);
    EXPECT_EQ(static_cast<int32_t>(D::Siege), 3);
    EXPECT_EQ(static_cast<int32_t>(D::Chaos), 4);
}

TEST(DamageTypes, NamesRoundTripAndUnknownNamesAreRefused) {
    for (int a = 0; a <= 6; ++a) {
        const auto armor = static_cast<ArmorType>(a);
        // The lookup returns an optional, so an unknown name and a wrong value both fail this
        // comparison.
        EXPECT_EQ(armorTypeFromName(armorTypeName(armor)), armor);
    }
    for (int d = 0; d <= 4; ++d) {
        const auto damage = static_cast<DamageType>(d);
        EXPECT_EQ(damageTypeFromName(damageTypeName(damage)), damage);
    }
    // The round trip would still pass if both directions shared a misspelling, so some names are
    // also compared as literals.
    EXPECT_EQ(armorTypeName(A::Fortified), "Fortified");
    EXPECT_EQ(damageTypeName(D::Magic), "Magic");
    EXPECT_EQ(armorTypeName(static_cast<A>(7)), "");
    EXPECT_FALSE(armorTypeFromName("heavy").has_value());  // names are case-sensitive
    EXPECT_FALSE(armorTypeFromName("").has_value());
    EXPECT_FALSE(damageTypeFromName("Chaos ").has_value());
}

TEST(DamageTypes, JsonAcceptsNamesAndValues) {
    using nlohmann::json;
    EXPECT_EQ(json("Heavy").get<ArmorType>(), A::Heavy);
    EXPECT_EQ(json(6).get<ArmorType>(), A::Invulnerable);
    EXPECT_EQ(json("Siege").get<DamageType>(), D::Siege);
    EXPECT_EQ(json(0).get<DamageType>(), D::Piercing);
    EXPECT_EQ(json(A::Hero), json("Hero"));
    EXPECT_EQ(json(D::Chaos), json("Chaos"));
    // A value without a name is written as its number, so it stays visible in the output.
    EXPECT_EQ(json(static_cast<D>(9)), json(9));
}

TEST(DamageTypes, JsonRejectsWhatIsNotAType) {
    using nlohmann::json;
    // An unknown name, a number past either end, a fraction, and four wrong kinds of JSON value.
    // In particular 1.5 must not be cut down to 1, nor true be taken as 1.
    const json badArmor[] = {"Plate", 7, -1, 1.5, true, json::array(), nullptr};
    for (const auto& j : badArmor) {
        EXPECT_THROW(j.get<ArmorType>(), std::invalid_argument) << j.dump();
    }
    const json badDamage[] = {"chaos", 5, "", json::object()};
    for (const auto& j : badDamage) {
        EXPECT_THROW(j.get<DamageType>(), std::invalid_argument) << j.dump();
    }
    // EXPECT_THROW does not give access to the exception, so its text is examined with a plain try
    // block. The search includes the quotation marks, so the message has to quote the rejected
    // value as JSON.
    try {
        json("Plate").get<ArmorType>();
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"Plate\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kw
