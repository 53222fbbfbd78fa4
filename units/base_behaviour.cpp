// The unit record's field table and start-up values.
#include "units/base_behaviour.h"

#include "common/unit_roles.h"
#include "match/click_handler.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/widget_rect.h"

namespace kw {

void BaseBehaviour::describe(TypeBuilder<BaseBehaviour>& t) {
    t.field("ownAnimator", &BaseBehaviour::ownAnimator)
        .field("healthBar", &BaseBehaviour::healthBar)
        .field("boss", &BaseBehaviour::boss)
        .field("mindcontrolled", &BaseBehaviour::mindcontrolled)
        .field("time", &BaseBehaviour::time)
        .field("aggroRange", &BaseBehaviour::aggroRange)
        .field("navmeshActive", &BaseBehaviour::navmeshActive)
        .field("auraInitiated", &BaseBehaviour::auraInitiated)
        .field("click", &BaseBehaviour::click)
        .field("gameFlowScript", &BaseBehaviour::gameFlowScript)
        .field("bountyText", &BaseBehaviour::bountyText)
        .field("bank", &BaseBehaviour::bank)
        .field("shouldWalk", &BaseBehaviour::shouldWalk)
        .field("wayPointNumber", &BaseBehaviour::wayPointNumber)
        .field("nextWayPoint", &BaseBehaviour::nextWayPoint)
        .field("bonusAttackSpeedMultiplier", &BaseBehaviour::bonusAttackSpeedMultiplier)
        .field("amountOfRessurects", &BaseBehaviour::amountOfRessurects)
        .field("hitpoint", &BaseBehaviour::hitpoint)
        .field("maxHitPoint", &BaseBehaviour::maxHitPoint)
        .field("bonusDamage", &BaseBehaviour::bonusDamage)
        .field("armortype", &BaseBehaviour::armortype)
        .field("damagetype", &BaseBehaviour::damagetype)
        .field("baseDamage", &BaseBehaviour::baseDamage)
        .field("attackRange", &BaseBehaviour::attackRange)
        .field("attackSpeed", &BaseBehaviour::attackSpeed)
        .field("hpReg", &BaseBehaviour::hpReg)
        .field("price", &BaseBehaviour::price)
        .field("damageModifier", &BaseBehaviour::damageModifier)
        .field("projectile", &BaseBehaviour::projectile)
        .field("projectileSpeed", &BaseBehaviour::projectileSpeed)
        .field("projectileXOffset", &BaseBehaviour::projectileXOffset)
        .field("projectileYOffset", &BaseBehaviour::projectileYOffset)
        .field("projectileZOffset", &BaseBehaviour::projectileZOffset)
        .field("abilityName", &BaseBehaviour::abilityName)
        .field("abilityTooltip", &BaseBehaviour::abilityTooltip)
        .field("abilityImage", &BaseBehaviour::abilityImage)
        .field("legionnairesWithinRange", &BaseBehaviour::legionnairesWithinRange)
        .field("minionsWithinRange", &BaseBehaviour::minionsWithinRange)
        .field("froozen", &BaseBehaviour::froozen)
        .field("waveBuilt", &BaseBehaviour::waveBuilt)
        .field("calibratedDamage", &BaseBehaviour::calibratedDamage)
        .field("alreadyDiedOnce", &BaseBehaviour::alreadyDiedOnce)
        .field("goTowards", &BaseBehaviour::goTowards)
        .field("isAttacking", &BaseBehaviour::isAttacking)
        .field("damageMultiplier", &BaseBehaviour::damageMultiplier)
        .field("closestMinion", &BaseBehaviour::closestMinion)
        .field("closestLegionnaire", &BaseBehaviour::closestLegionnaire)
        .field("distanceToClosestMinion", &BaseBehaviour::distanceToClosestMinion)
        .field("distanceToClosestLegionnaire", &BaseBehaviour::distanceToClosestLegionnaire)
        .field("targetRadius", &BaseBehaviour::targetRadius)
        .field("tempRadius", &BaseBehaviour::tempRadius)
        .operation("InitiateBaseValues", &BaseBehaviour::InitiateBaseValues);
}

void BaseBehaviour::start() {
    stopAllRoutines();
    Engine& e = engine();
    GameObject* flow = e.find("GameFlow");
    gameFlowScript = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    GameObject* clickObject = e.find("ClickHandler");
    click = clickObject ? clickObject->getComponent<ClickHandler>() : nullptr;
    GameObject* panel = e.find("ResourcePanel");
    bank = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    navmeshActive = false;
    time = attackSpeed;
    // Every unit starts at full health, whatever scaling was applied to its maximum before.
    hitpoint = maxHitPoint;
    ownAnimator = gameObject().getComponent<Animator>();
    InitiateBaseValues();
}

void BaseBehaviour::InitiateBaseValues() {
    bonusDamage = 0;
    bonusAttackSpeedMultiplier = 1;
    if (!isKing(gameObject().name()))
        hpReg = 0;
}

}  // namespace kw
