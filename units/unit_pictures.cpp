// Picture names of armour types, damage types and ability kinds.
#include "units/unit_pictures.h"

#include <algorithm>
#include <array>

#include "platform/core/game_object.h"

namespace kw {

namespace {

// Every ability and modifier component a unit template may carry, the King's spells included.
constexpr std::array<std::string_view, 32> kKinds = {
    "AttackspeedAura",
    "BounceAttack",
    "BuffRandomUnit",
    "ChanceOnHitAttackspeed",
    "ChanceOnHitSummon",
    "CommandAura",
    "Coupdegrace",
    "Crit",
    "DamageBlock",
    "DamageCone",
    "DamageOverTime",
    "DoubleStrike",
    "GreaterHeal",
    "Heal",
    "HealingAura",
    "Illusions",
    "LeadershipAura",
    "Lifesteal",
    "MindControl",
    "Necromancy",
    "Panic",
    "RainOfFire",
    "ShieldWall",
    "Smite",
    "Splash",
    "SplitOnDeath",
    "SplitShot",
    "Stomp",
    "Stun",
    "Summon",
    "SuperiorHealingAura",
    "Thorns",
};

}  // namespace

// The part after the slash is whatever armorTypeName returns, so changing that name also changes
// the picture looked up.
std::string armourPictureName(ArmorType armour) {
    return "armour/" + std::string(armorTypeName(armour));
}

std::string damagePictureName(DamageType damage) {
    return "damage/" + std::string(damageTypeName(damage));
}

// The kind is not checked against kKinds: "Crit" gives "ability/Crit", and an unlisted word gets a
// name just as readily.
std::string abilityPictureName(std::string_view kind) {
    return "ability/" + std::string(kind);
}

// The span views a constant array with static storage, so callers may keep it.
std::span<const std::string_view> abilityKinds() {
    return kKinds;
}

// Component order decides, not the order of kKinds: a unit holding Stun before Crit yields
// "ability/Stun".
std::string abilityPictureOf(const GameObject& unit) {
    for (const auto& c : unit.components()) {
        const std::string_view type = c->typeName();
        // The match is exact and case-sensitive, so a component type missing from kKinds is passed
        // over.
        if (std::find(kKinds.begin(), kKinds.end(), type) != kKinds.end())
            return abilityPictureName(type);
    }
    // Empty, not kNoAbilityPicture, so the caller can tell that no kind matched.
    return {};
}

}  // namespace kw
