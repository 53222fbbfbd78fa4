// The record of every fighting unit (legionnaires, minions, the King): stats, targets, state.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "common/damage_types.h"
#include "platform/core/component_type.h"
#include "platform/ui/picture.h"

namespace kw {

template <>
struct EnumNames<ArmorType> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, ArmorType> names[] = {
        {"Unarmored", ArmorType::Unarmored},
        {"Light", ArmorType::Light},
        {"Medium", ArmorType::Medium},
        {"Heavy", ArmorType::Heavy},
        {"Fortified", ArmorType::Fortified},
        {"Hero", ArmorType::Hero},
        {"Invulnerable", ArmorType::Invulnerable},
    };
};

template <>
struct EnumNames<DamageType> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, DamageType> names[] = {
        {"Piercing", DamageType::Piercing}, {"Normal", DamageType::Normal},
        {"Magic", DamageType::Magic},       {"Siege", DamageType::Siege},
        {"Chaos", DamageType::Chaos},
    };
};

class Animator;
class ClickHandler;
class GameFlowScript;
class ResourceHandler;
class WidgetRect;

// One component per unit, the same class for every kind: the template's values make the kind.
// This holds the record and the start-up; the scans, movement, attacks, damage and buffs run on
// it as routines of the unit's behaviour, and fields of types that come with those (navigation
// agent and obstacle, collision bodies, ability components, buffs, projectiles) are added there.
class BaseBehaviour : public Component {
public:
    Ref<Animator> ownAnimator;
    Ref<WidgetRect> healthBar;
    bool boss = false;
    bool mindcontrolled = false;
    float time = 0;
    int aggroRange = 0;
    bool navmeshActive = false;
    bool auraInitiated = false;
    Ref<ClickHandler> click;
    Ref<GameFlowScript> gameFlowScript;
    Ref<GameObject> bountyText;
    Ref<ResourceHandler> bank;
    bool shouldWalk = true;
    int wayPointNumber = 0;
    glm::vec3 nextWayPoint{0.0f};
    float bonusAttackSpeedMultiplier = 1;
    int amountOfRessurects = 0;
    float hitpoint = 10;
    float maxHitPoint = 10;
    float bonusDamage = 0;
    kw::ArmorType armortype = kw::ArmorType::Unarmored;
    kw::DamageType damagetype = kw::DamageType::Piercing;
    float baseDamage = 1;
    int attackRange = 1;
    float attackSpeed = 1;
    float hpReg = 0;
    int price = 0;
    float damageModifier = 1;
    Ref<GameObject> projectile;
    float projectileSpeed = 10;
    float projectileXOffset = 0;
    float projectileYOffset = 0;
    float projectileZOffset = 0;
    std::string abilityName;
    std::string abilityTooltip;
    Picture abilityImage;
    std::vector<Ref<GameObject>> legionnairesWithinRange;
    std::vector<Ref<GameObject>> minionsWithinRange;
    bool froozen = false;
    int waveBuilt = 0;
    float calibratedDamage = 0;
    bool alreadyDiedOnce = false;
    glm::vec3 goTowards{0.0f};
    bool isAttacking = false;
    float damageMultiplier = 1;
    Ref<GameObject> closestMinion;
    Ref<GameObject> closestLegionnaire;
    float distanceToClosestMinion = 0;
    float distanceToClosestLegionnaire = 0;
    float targetRadius = 0;
    float tempRadius = 0;

    static void describe(TypeBuilder<BaseBehaviour>& t);

    void start() override;
    // Resets the run-time bonuses: no bonus damage, the plain attack interval, and no
    // regeneration for anyone but the King.
    void InitiateBaseValues();

    int AmountOfRessurects() const { return amountOfRessurects; }
    void AmountOfRessurects(int v) { amountOfRessurects = v; }
    float Hitpoint() const { return hitpoint; }
    void Hitpoint(float v) { hitpoint = v; }
    float MaxHitpoint() const { return maxHitPoint; }
    void MaxHitpoint(float v) { maxHitPoint = v; }
    float BonusDamage() const { return bonusDamage; }
    void BonusDamage(float v) { bonusDamage = v; }
    kw::ArmorType ArmorType() const { return armortype; }
    void ArmorType(kw::ArmorType v) { armortype = v; }
    kw::DamageType DamageType() const { return damagetype; }
    void DamageType(kw::DamageType v) { damagetype = v; }
    float BaseDamage() const { return baseDamage; }
    void BaseDamage(float v) { baseDamage = v; }
    int AttackRange() const { return attackRange; }
    void AttackRange(int v) { attackRange = v; }
    float AttackSpeed() const { return attackSpeed; }
    void AttackSpeed(float v) { attackSpeed = v; }
    float HpReg() const { return hpReg; }
    void HpReg(float v) { hpReg = v; }
    int Price() const { return price; }
    void Price(int v) { price = v; }
    float DamageModifier() const { return damageModifier; }
    void DamageModifier(float v) { damageModifier = v; }
    float ProjectileSpeed() const { return projectileSpeed; }
    void ProjectileSpeed(float v) { projectileSpeed = v; }
    float ProjectileXOffset() const { return projectileXOffset; }
    void ProjectileXOffset(float v) { projectileXOffset = v; }
    float ProjectileYOffset() const { return projectileYOffset; }
    void ProjectileYOffset(float v) { projectileYOffset = v; }
    float ProjectileZOffset() const { return projectileZOffset; }
    void ProjectileZOffset(float v) { projectileZOffset = v; }
    const std::vector<Ref<GameObject>>& LegionnairesWithinRange() const {
        return legionnairesWithinRange;
    }
    void LegionnairesWithinRange(std::vector<Ref<GameObject>> v) {
        legionnairesWithinRange = std::move(v);
    }
    const std::vector<Ref<GameObject>>& MinionsWithinRange() const { return minionsWithinRange; }
    void MinionsWithinRange(std::vector<Ref<GameObject>> v) { minionsWithinRange = std::move(v); }
    bool Froozen() const { return froozen; }
    void Froozen(bool v) { froozen = v; }
    int WaveBuilt() const { return waveBuilt; }
    void WaveBuilt(int v) { waveBuilt = v; }
};

}  // namespace kw
