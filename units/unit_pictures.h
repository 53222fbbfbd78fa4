// The interface's pictures of what a unit is: one per armour type, damage type and ability kind.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/damage_types.h"

namespace kw {

class GameObject;

// Atlas picture names: "armour/Heavy", "damage/Siege", "ability/Crit". The drawing side makes
// one icon under each name; a test holds the two lists together.
std::string armourPictureName(ArmorType armour);
std::string damagePictureName(DamageType damage);
std::string abilityPictureName(std::string_view kind);
// The picture a unit without an ability shows in the ability row.
inline constexpr const char* kNoAbilityPicture = "ability/None";

// The component types that are a unit's abilities or modifiers, each with its own picture.
std::span<const std::string_view> abilityKinds();
// The picture of the first ability kind among the object's components, or "" when it has none.
std::string abilityPictureOf(const GameObject& unit);

}  // namespace kw
