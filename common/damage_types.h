// Armour and damage types of units, their names in content files, and the damage table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kw {

enum class ArmorType : int32_t {
    Unarmored = 0,
    Light = 1,
    Medium = 2,
    Heavy = 3,
    Fortified = 4,
    Hero = 5,
    Invulnerable = 6,
};

enum class DamageType : int32_t {
    Piercing = 0,
    Normal = 1,
    Magic = 2,
    Siege = 3,
    Chaos = 4,
};

// Names as written in content files ("Unarmored", "Chaos", ...). A value outside the enumeration
// has the name "".
std::string_view armorTypeName(ArmorType armor);
std::string_view damageTypeName(DamageType damage);

// Exact, case-sensitive match of a name above; none for anything else.
std::optional<ArmorType> armorTypeFromName(std::string_view name);
std::optional<DamageType> damageTypeFromName(std::string_view name);

// JSON holds either the name or the integer value. An unknown name, a value outside the
// enumeration or a value of another JSON type throws std::invalid_argument naming what was found,
// so that the content loader can reject the entry with its path.
void from_json(const nlohmann::json& j, ArmorType& armor);
void from_json(const nlohmann::json& j, DamageType& damage);
void to_json(nlohmann::json& j, ArmorType armor);
void to_json(nlohmann::json& j, DamageType damage);

struct DamageRatios {
    // The factor by which a hit of type `damage` is multiplied against armour `armor`.
    // Checked in this order: Invulnerable armour gives 0 for every damage type; Chaos damage
    // gives 1; then the table row. An armour value outside the enumeration gives 1, and so does a
    // damage value outside it.
    static float calculate(DamageType damage, ArmorType armor);
};

}  // namespace kw
