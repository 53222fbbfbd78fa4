// The record of every fighting unit (legionnaires, minions, the King): stats, targets, state.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "common/damage_types.h"
#include "platform/core/component_type.h"
#include "platform/ui/picture.h"
#include "units/buffs.h"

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
class BounceAttack;
class ChanceOnHitAttackspeed;
class ChanceOnHitSummon;
class ClickHandler;
class Collider;
class Coupdegrace;
class Crit;
class DamageBlock;
class DamageOverTime;
class DoubleStrike;
class GameFlowScript;
class Illusions;
class Lifesteal;
class NavAgent;
class NavObstacle;
class ProjectileBehaviour;
class ResourceHandler;
class ShieldWall;
class Splash;
class SplitOnDeath;
class SplitShot;
class Stomp;
class Stun;
class Thorns;
class WidgetRect;

// One component per unit, the same class for every kind: the template's values make the kind.
// From its start until its death a unit runs its own routines: two scans (allies and enemies,
// by tag), "walking", "fighting", "look" while it has a living target, "updateHpReg" and
// "UpdateHealthBar". Every hit and heal goes through OnDamage; the first hit that takes the
// hit points to 0 runs OnDeath, once.
//
// The ability components (stun, splash, crit, ...) sit on the unit's own object; CheckScripts
// finds them, and every call to one is guarded by its field or flag. Names that are also
// property names here (Thorns, Lifesteal) are written kw:: to name the classes.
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
    Ref<NavAgent> ownAgent;
    Ref<Collider> ownCollider;
    Ref<kw::Splash> splashScript;
    Ref<kw::DamageOverTime> damageOverTimeScript;
    Ref<kw::SplitShot> splitShotScript;
    Ref<kw::Stun> stunScript;
    Ref<kw::Stomp> stompScript;
    Ref<kw::DamageBlock> damageBlockScript;
    Ref<kw::Crit> critScript;
    Ref<kw::ChanceOnHitAttackspeed> chanceOnHitAS;
    Ref<kw::DoubleStrike> doubleStrikeScript;
    Ref<kw::Coupdegrace> coupdegraceScript;
    Ref<kw::Illusions> illusionScript;
    Ref<kw::ChanceOnHitSummon> chanceOnHitSummon;
    Ref<kw::Lifesteal> lifestealScript;
    Ref<kw::Thorns> thornsScript;
    Ref<kw::ShieldWall> shieldWallScript;
    Ref<NavObstacle> navmeshobstacle;
    Ref<kw::BounceAttack> bounceAttackScript;
    Ref<kw::SplitOnDeath> splitOnDeathScript;
    Ref<Collider> closestLegionnaireCollider;
    Ref<Collider> closestMinionCollider;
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
    Buffs myBuffs;
    int price = 0;
    float damageModifier = 1;
    Ref<GameObject> projectile;
    Ref<ProjectileBehaviour> projectileScript;
    float projectileSpeed = 10;
    float projectileXOffset = 0;
    float projectileYOffset = 0;
    float projectileZOffset = 0;
    std::string abilityName;
    std::string abilityTooltip;
    Picture abilityImage;
    std::vector<Ref<GameObject>> legionnairesWithinRange;
    std::vector<Ref<GameObject>> minionsWithinRange;
    Ref<kw::Splash> splash;
    Ref<kw::Lifesteal> lifesteal;
    Ref<kw::Thorns> thorns;
    bool froozen = false;
    int waveBuilt = 0;
    Ref<kw::DamageBlock> blockDamage;
    Ref<kw::BounceAttack> bounce;
    Ref<kw::DamageOverTime> doT;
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
    // Starts the scans of the unit's current tag: legionnaires and minions scan for allies and
    // enemies, any other tag scans nothing.
    void TagRoutines();
    // Stops the legionnaire scans of a unit tagged "Legionnaire"; nothing for other tags.
    void StopTagRoutines();
    // Finds the ability components and sets the flags of the passive ones. Only ever adds.
    void CheckScripts();
    // Resets the run-time bonuses: no bonus damage, the plain attack interval, and no
    // regeneration for anyone but the King.
    void InitiateBaseValues();
    // Removes the unit's active abilities (at death); passives stay.
    void DisableScripts();

    // Scans: each pass replaces its list with the units of the scan's tag within aggroRange.
    Routine UpdateLegionnaireAllies();
    Routine UpdateLegionnaireEnemies();
    Routine UpdateMinionAllies();
    Routine UpdateMinionEnemies();
    // The nearest existing entry other than the unit itself (the first of equals), or none.
    GameObject* getClosest(const std::vector<Ref<GameObject>>& list);
    void updateDistancesToClosest();

    Routine walking();
    void TryToWalkToAnotherLegionnaire();
    void TryToWalkToAnotherMinion();
    Routine fighting();
    // Standing still as an obstacle while attacking, and walking on afterwards.
    void freeze();
    void unfreeze();
    Routine incAgentRadius();
    Routine look(Ref<GameObject> target);

    // Lands one attack 0.3 s after the swing, on the target of that moment.
    Routine applyDamage();
    // One hit (damage > 0) or heal (damage < 0); the single entry for both.
    void OnDamage(kw::DamageType damageType, float damage, GameObject* attacker);
    void OnDamage(kw::DamageType damageType, float damage, const Ref<GameObject>& attacker) {
        OnDamage(damageType, damage, attacker.get());
    }
    // The unit's death: routines stop, its body leaves the scans, a minion pays its bounty and
    // lowers the count of minions left. Runs once, however often it is called.
    void OnDeath(GameObject* attacker);
    void OnDeath(const Ref<GameObject>& attacker) { OnDeath(attacker.get()); }
    void initiateProjectile(BaseBehaviour& target);

    // One timed change of this unit's stats, run on the caller's component:
    //     caller.startRoutine(unit.Buff(5, 0.25f, DamageType::Chaos, "AttackSpeed", caster));
    // `affectedStat` is "DoT", "AttackSpeed", "MovementSpeed" or "HealthReg".
    Routine Buff(int duration, float amount, kw::DamageType damageType, std::string affectedStat,
                 Ref<GameObject> buffer);
    void StartDoTDamage(GameObject& target);
    Routine updateHpReg();
    Routine UpdateHealthBar();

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
    Buffs& MyBuffs() { return myBuffs; }
    void MyBuffs(const Buffs& v) { myBuffs = v; }
    Ref<kw::Splash> MySplash() const { return splash; }
    void MySplash(Ref<kw::Splash> v) { splash = v; }
    Ref<kw::Lifesteal> Lifesteal() const { return lifesteal; }
    void Lifesteal(Ref<kw::Lifesteal> v) { lifesteal = v; }
    Ref<kw::Thorns> Thorns() const { return thorns; }
    void Thorns(Ref<kw::Thorns> v) { thorns = v; }
    Ref<kw::DamageBlock> BlockDamage() const { return blockDamage; }
    void BlockDamage(Ref<kw::DamageBlock> v) { blockDamage = v; }
    Ref<kw::BounceAttack> Bounce() const { return bounce; }
    void Bounce(Ref<kw::BounceAttack> v) { bounce = v; }
    Ref<kw::DamageOverTime> DoT() const { return doT; }
    void DoT(Ref<kw::DamageOverTime> v) { doT = v; }
    bool Froozen() const { return froozen; }
    void Froozen(bool v) { froozen = v; }
    // Stuns and stomps hold the unit frozen; it is freed when the last hold ends, and never
    // after its death. Overlapping stuns of two stunners keep it frozen until both are over.
    void holdFrozen();
    void releaseFrozen();
    int WaveBuilt() const { return waveBuilt; }
    void WaveBuilt(int v) { waveBuilt = v; }

private:
    int frozenHolds_ = 0;
    bool agentEnabled() const;
    void setWalk(bool walk);
    void setDestination(glm::vec3 at);
    void showFloatingText(glm::vec3 at, glm::vec4 colour, const std::string& text);
    // One blow of an attack on the unit's target of the moment, with the modifiers that follow
    // a hit. False when there was nothing to hit.
    bool deliverBlow();
    // One scan pass: the units of `tag` within aggroRange into `list`, through `spare`.
    void scan(std::string_view tag, bool skipSelf, std::vector<Ref<GameObject>>& list,
              std::vector<Ref<GameObject>>& spare);

    // Reused by every scan, so that a pass allocates nothing once warm.
    std::vector<Collider*> collidersInSphere_;
    std::vector<Ref<GameObject>> spareLegionnaires_, spareMinions_;
    RoutineHandle growing_;  // incAgentRadius while it runs
    bool deathRan_ = false;  // OnDeath has run
};

}  // namespace kw
