// Name tables and the damage table of armour and damage types.
#include "common/damage_types.h"

#include <array>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace kw {
namespace {

// A name's position is its enum value, so the order must follow ArmorType. Lookups in both
// directions and the range check for JSON integers rely on it.
constexpr std::array<std::string_view, 7> kArmorNames = {
    "Unarmored", "Light", "Medium", "Heavy", "Fortified", "Hero", "Invulnerable"};
constexpr std::array<std::string_view, 5> kDamageNames = {"Piercing", "Normal", "Magic", "Siege",
                                                          "Chaos"};

// Rows by damage type (Piercing, Normal, Magic, Siege), columns by armour type up to Hero.
// Invulnerable and Chaos are decided before the table is read.
constexpr float kRatios[4][6] = {
    {1.05f, 1.2f, 0.9f, 0.85f, 0.7f, 0.85f},
    {1.05f, 0.9f, 1.15f, 0.9f, 0.8f, 0.85f},
    {1.05f, 0.9f, 0.8f, 1.2f, 0.8f, 0.85f},
    {1.05f, 0.8f, 0.8f, 0.8f, 1.3f, 0.85f},
};

// The negative test comes before the cast to size_t, which would turn -1 into a huge index. N is
// deduced from the table, so a longer table widens the range by itself.
template <typename Enum, size_t N>
std::string_view nameOf(Enum value, const std::array<std::string_view, N>& names) {
    const auto index = static_cast<int32_t>(value);
    if (index < 0 || static_cast<size_t>(index) >= N)
        return "";
    return names[static_cast<size_t>(index)];
}

// The index of the matching entry becomes the enum value. An empty name finds nothing, since no
// table entry is empty.
template <typename Enum, size_t N>
std::optional<Enum> fromName(std::string_view name, const std::array<std::string_view, N>& names) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name)
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// Tries a name first, then an integer. Numbers with a fraction part in the JSON text, such as 2.0,
// are not integers to the library and reach the final throw. `what` only words the messages.
template <typename Enum, size_t N>
Enum fromJson(const nlohmann::json& j, const std::array<std::string_view, N>& names,
              std::string_view what) {
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        if (auto value = fromName<Enum>(text, names))
            return *value;
        throw std::invalid_argument(fmt::format("unknown {} \"{}\"", what, text));
    }
    if (j.is_number_integer()) {
        const auto number = j.get<int64_t>();
        if (number >= 0 && number < static_cast<int64_t>(N))
            return static_cast<Enum>(number);
        // An armour type of 7 gives "armour type 7 is out of range 0 to 6".
        throw std::invalid_argument(
            fmt::format("{} {} is out of range 0 to {}", what, number, N - 1));
    }
    throw std::invalid_argument(
        fmt::format("{} must be a name or an integer, not {}", what, j.type_name()));
}

}  // namespace

std::string_view armorTypeName(ArmorType armor) {
    return nameOf(armor, kArmorNames);
}
std::string_view damageTypeName(DamageType damage) {
    return nameOf(damage, kDamageNames);
}

std::optional<ArmorType> armorTypeFromName(std::string_view name) {
    return fromName<ArmorType>(name, kArmorNames);
}
std::optional<DamageType> damageTypeFromName(std::string_view name) {
    return fromName<DamageType>(name, kDamageNames);
}

// Found by the JSON library through argument-dependent lookup. The target is assigned only after
// the conversion succeeds, so a throw leaves it as it was.
void from_json(const nlohmann::json& j, ArmorType& armor) {
    armor = fromJson<ArmorType>(j, kArmorNames, "armour type");
}
void from_json(const nlohmann::json& j, DamageType& damage) {
    damage = fromJson<DamageType>(j, kDamageNames, "damage type");
}

// A value outside the enumeration is written as its number, so nothing is lost.
void to_json(nlohmann::json& j, ArmorType armor) {
    // An empty name is the sign of a value outside the table, and selects the numeric form.
    const auto name = armorTypeName(armor);
    j = name.empty() ? nlohmann::json(static_cast<int32_t>(armor)) : nlohmann::json(name);
}
void to_json(nlohmann::json& j, DamageType damage) {
    const auto name = damageTypeName(damage);
    j = name.empty() ? nlohmann::json(static_cast<int32_t>(damage)) : nlohmann::json(name);
}

float DamageRatios::calculate(DamageType damage, ArmorType armor) {
    // Tested before Chaos, so Chaos against Invulnerable gives 0 and not 1.
    if (armor == ArmorType::Invulnerable)
        return 0.0f;
    if (damage == DamageType::Chaos)
        return 1.0f;
    const auto column = static_cast<int32_t>(armor);
    const auto row = static_cast<int32_t>(damage);
    // Armour 6 has already returned, so only values outside the enumeration stop here. The check
    // also guards the table, which has no column beyond Hero.
    if (column < 0 || column > static_cast<int32_t>(ArmorType::Hero))
        return 1.0f;
    if (row < 0 || row > static_cast<int32_t>(DamageType::Siege))
        return 1.0f;
    // Siege against Fortified reads row 3, column 4, which is 1.3, so a hit of 100 becomes 130.
    return kRatios[row][column];
}

}  // namespace kw
