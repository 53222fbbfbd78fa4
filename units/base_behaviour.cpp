// The unit record's field table, its start-up, and the routines every unit runs: scans,
// movement, attacks, damage and death, projectiles, buffs, regeneration and the health bar.
#include "units/base_behaviour.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "abilities/mind_control.h"
#include "abilities/stomp.h"
#include "common/unit_roles.h"
#include "match/click_handler.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "menus/transition_handler.h"
#include "online/network_script.h"
#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_rect.h"
#include "platform/ui/world_text.h"
#include "units/bounce_attack.h"
#include "units/chance_on_hit_attackspeed.h"
#include "units/chance_on_hit_summon.h"
#include "units/coupdegrace.h"
#include "units/crit.h"
#include "units/damage_block.h"
#include "units/damage_over_time.h"
#include "units/double_strike.h"
#include "units/illusions.h"
#include "units/lifesteal.h"
#include "units/projectile_behaviour.h"
#include "units/shield_wall.h"
#include "units/splash.h"
#include "units/split_on_death.h"
#include "units/split_shot.h"
#include "units/stun.h"
#include "units/thorns.h"

namespace kw {

namespace {

// Runs one unit as a set of concurrent routines that talk through member fields. The scans fill
// the range lists and pick the closest target; walking() steers the agent toward it while
// isAttacking is false; fighting() compares the stored distances with the attack range, sets
// isAttacking, swaps the agent for an obstacle and starts applyDamage(), which lands the blow
// through deliverBlow(). Damage arrives in OnDamage(), which lowers hitpoint and hands over to
// OnDeath(), where the routines stop and bounty and wave count are settled. start() has to find
// the components before it launches the loops that use them.
constexpr glm::vec4 kBountyColour{1.0f, 0.92f, 0.016f, 1.0f};
constexpr glm::vec4 kCritColour{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kHealColour{0.0f, 1.0f, 0.0f, 1.0f};

// Minions reach the King from this much further than their attack range.
constexpr float kKingReach = 6.0f;
// The radius an agent shrinks to when it walks on after standing still, and its growth per step.
constexpr float kShrunkRadius = 0.2f;
constexpr float kRadiusStep = 0.05f;
// Destinations closer than this to the one an agent walks to already are not planned again.
constexpr float kSameDestination = 0.25f;

// Active abilities that a death removes, in the order they are removed.
constexpr std::string_view kActiveAbilities[] = {
    "Necromancy",     "Smite",        "Heal",           "GreaterHeal",
    "LeadershipAura", "CommandAura",  "HealingAura",    "SuperiorHealingAura",
    "RainOfFire",     "Summon",       "Stomp",          "BuffRandomUnit",
    "DamageCone",     "BounceAttack", "AttackspeedAura"};

float distance(const GameObject& a, const GameObject& b) {
    return glm::distance(a.transform().position(), b.transform().position());
}

}  // namespace

// OnDamage and OnDeath are overloaded, so their entries cast to pick the form that takes a handle;
// the bodies further down take a raw pointer. The routine entries carry the same names that
// startRoutine is given in this file.
void BaseBehaviour::describe(TypeBuilder<BaseBehaviour>& t) {
    using B = BaseBehaviour;
    t.field("ownAnimator", &B::ownAnimator)
        .field("healthBar", &B::healthBar)
        .field("boss", &B::boss)
        .field("mindcontrolled", &B::mindcontrolled)
        .field("time", &B::time)
        .field("aggroRange", &B::aggroRange)
        .field("navmeshActive", &B::navmeshActive)
        .field("auraInitiated", &B::auraInitiated)
        .field("click", &B::click)
        .field("gameFlowScript", &B::gameFlowScript)
        .field("ownAgent", &B::ownAgent)
        .field("ownCollider", &B::ownCollider)
        .field("splashScript", &B::splashScript)
        .field("damageOverTimeScript", &B::damageOverTimeScript)
        .field("splitShotScript", &B::splitShotScript)
        .field("stunScript", &B::stunScript)
        .field("stompScript", &B::stompScript)
        .field("damageBlockScript", &B::damageBlockScript)
        .field("critScript", &B::critScript)
        .field("chanceOnHitAS", &B::chanceOnHitAS)
        .field("doubleStrikeScript", &B::doubleStrikeScript)
        .field("coupdegraceScript", &B::coupdegraceScript)
        .field("illusionScript", &B::illusionScript)
        .field("chanceOnHitSummon", &B::chanceOnHitSummon)
        .field("lifestealScript", &B::lifestealScript)
        .field("thornsScript", &B::thornsScript)
        .field("shieldWallScript", &B::shieldWallScript)
        .field("navmeshobstacle", &B::navmeshobstacle)
        .field("bounceAttackScript", &B::bounceAttackScript)
        .field("splitOnDeathScript", &B::splitOnDeathScript)
        .field("closestLegionnaireCollider", &B::closestLegionnaireCollider)
        .field("closestMinionCollider", &B::closestMinionCollider)
        .field("bountyText", &B::bountyText)
        .field("bank", &B::bank)
        .field("shouldWalk", &B::shouldWalk)
        .field("wayPointNumber", &B::wayPointNumber)
        .field("nextWayPoint", &B::nextWayPoint)
        .field("bonusAttackSpeedMultiplier", &B::bonusAttackSpeedMultiplier)
        .field("amountOfRessurects", &B::amountOfRessurects)
        .field("hitpoint", &B::hitpoint)
        .field("maxHitPoint", &B::maxHitPoint)
        .field("bonusDamage", &B::bonusDamage)
        .field("armortype", &B::armortype)
        .field("damagetype", &B::damagetype)
        .field("baseDamage", &B::baseDamage)
        .field("attackRange", &B::attackRange)
        .field("attackSpeed", &B::attackSpeed)
        .field("hpReg", &B::hpReg)
        .field("myBuffs", &B::myBuffs)
        .field("price", &B::price)
        .field("damageModifier", &B::damageModifier)
        .field("projectile", &B::projectile)
        .field("projectileScript", &B::projectileScript)
        .field("projectileSpeed", &B::projectileSpeed)
        .field("projectileXOffset", &B::projectileXOffset)
        .field("projectileYOffset", &B::projectileYOffset)
        .field("projectileZOffset", &B::projectileZOffset)
        .field("abilityName", &B::abilityName)
        .field("abilityTooltip", &B::abilityTooltip)
        .field("abilityImage", &B::abilityImage)
        .field("legionnairesWithinRange", &B::legionnairesWithinRange)
        .field("minionsWithinRange", &B::minionsWithinRange)
        .field("splash", &B::splash)
        .field("lifesteal", &B::lifesteal)
        .field("thorns", &B::thorns)
        .field("froozen", &B::froozen)
        .field("waveBuilt", &B::waveBuilt)
        .field("blockDamage", &B::blockDamage)
        .field("bounce", &B::bounce)
        .field("doT", &B::doT)
        .field("calibratedDamage", &B::calibratedDamage)
        .field("alreadyDiedOnce", &B::alreadyDiedOnce)
        .field("goTowards", &B::goTowards)
        .field("isAttacking", &B::isAttacking)
        .field("damageMultiplier", &B::damageMultiplier)
        .field("closestMinion", &B::closestMinion)
        .field("closestLegionnaire", &B::closestLegionnaire)
        .field("distanceToClosestMinion", &B::distanceToClosestMinion)
        .field("distanceToClosestLegionnaire", &B::distanceToClosestLegionnaire)
        .field("targetRadius", &B::targetRadius)
        .field("tempRadius", &B::tempRadius)
        .operation("TagRoutines", &B::TagRoutines)
        .operation("StopTagRoutines", &B::StopTagRoutines)
        .operation("CheckScripts", &B::CheckScripts)
        .operation("InitiateBaseValues", &B::InitiateBaseValues)
        .operation("DisableScripts", &B::DisableScripts)
        .operation("updateDistancesToClosest", &B::updateDistancesToClosest)
        .operation("freeze", &B::freeze)
        .operation("unfreeze", &B::unfreeze)
        .operation(
            "OnDamage",
            static_cast<void (B::*)(kw::DamageType, float, const Ref<GameObject>&)>(&B::OnDamage))
        .operation("OnDeath", static_cast<void (B::*)(const Ref<GameObject>&)>(&B::OnDeath))
        .routine("UpdateLegionnaireAllies", &B::UpdateLegionnaireAllies)
        .routine("UpdateLegionnaireEnemies", &B::UpdateLegionnaireEnemies)
        .routine("UpdateMinionAllies", &B::UpdateMinionAllies)
        .routine("UpdateMinionEnemies", &B::UpdateMinionEnemies)
        .routine("walking", &B::walking)
        .routine("fighting", &B::fighting)
        .routine("incAgentRadius", &B::incAgentRadius)
        .routine("applyDamage", &B::applyDamage)
        .routine("updateHpReg", &B::updateHpReg)
        .routine("UpdateHealthBar", &B::UpdateHealthBar);
}

// ---- Start-up -------------------------------------------------------------------------------

void BaseBehaviour::start() {
    // Routines still running from an earlier start() end here, before the loops below are launched
    // again.
    stopAllRoutines();
    Engine& e = engine();
    // These three scene objects are optional: a missing one leaves its handle empty, and the code
    // that uses gameFlowScript, click and bank tests for that.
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
    navmeshobstacle = gameObject().getComponent<NavObstacle>();
    ownCollider = nullptr;
    // The first collider that is not a trigger is taken as the body. It is the one that ally scans
    // skip and that OnDeath() destroys; a unit with triggers only keeps ownCollider empty.
    for (Collider* c : gameObject().getComponents<Collider>())
        if (!c->isTrigger) {
            ownCollider = c;
            break;
        }
    ownAgent = gameObject().getComponent<NavAgent>();
    ownAnimator = gameObject().getComponent<Animator>();
    TagRoutines();
    startRoutine("UpdateHealthBar", UpdateHealthBar());
    // Passive handles and reset bonuses must be in place before the loops below: updateHpReg()
    // adds hpReg once a second, and fighting() multiplies its wait by bonusAttackSpeedMultiplier.
    CheckScripts();
    InitiateBaseValues();
    startRoutine("updateHpReg", updateHpReg());
    startRoutine("walking", walking());
    startRoutine("fighting", fighting());
}

// Both sides fill the same two lists, so their meaning depends on the tag: minionsWithinRange
// holds enemies for a legionnaire and allies for a minion. A unit with neither tag starts no scan
// and so finds no target.
void BaseBehaviour::TagRoutines() {
    const std::string& tag = gameObject().tag();
    if (isLegionnaire(tag)) {
        startRoutine("UpdateLegionnaireAllies", UpdateLegionnaireAllies());
        startRoutine("UpdateLegionnaireEnemies", UpdateLegionnaireEnemies());
    } else if (isMinion(tag)) {
        startRoutine("UpdateMinionAllies", UpdateMinionAllies());
        startRoutine("UpdateMinionEnemies", UpdateMinionEnemies());
    }
}

// Stops the scans of a legionnaire only; for another tag the call does nothing. The range lists
// and the closest target keep their last values.
void BaseBehaviour::StopTagRoutines() {
    if (!isLegionnaire(gameObject().tag()))
        return;
    stopRoutine("UpdateLegionnaireAllies");
    stopRoutine("UpdateLegionnaireEnemies");
}

void BaseBehaviour::CheckScripts() {
    GameObject& self = gameObject();
    // Only ever sets: a component missing now leaves what an earlier lookup found.
    auto find = [&self]<class T>(Ref<T>& field) -> bool {
        if (T* c = self.getComponent<T>()) {
            field = c;
            return true;
        }
        return false;
    };
    find(stunScript);
    find(stompScript);
    find(coupdegraceScript);
    find(critScript);
    find(chanceOnHitAS);
    find(doubleStrikeScript);
    find(splitShotScript);
    find(shieldWallScript);
    find(illusionScript);
    find(chanceOnHitSummon);
    find(splitOnDeathScript);
    // From here on, each passive found also raises its myBuffs flag and fills a second handle.
    // OnDamage() and deliverBlow() test such pairs for thorns, damage block, lifesteal and bounce,
    // so flag and handle have to be set together.
    if (find(damageOverTimeScript)) {
        myBuffs.doTEffect = true;
        doT = damageOverTimeScript;
    }
    if (find(splashScript)) {
        myBuffs.splashActive = true;
        splash = splashScript;
    }
    if (find(thornsScript)) {
        myBuffs.thornsActive = true;
        thorns = thornsScript;
    }
    if (find(lifestealScript)) {
        myBuffs.lifestealActive = true;
        lifesteal = lifestealScript;
    }
    if (find(damageBlockScript)) {
        myBuffs.damageBlock = true;
        blockDamage = damageBlockScript;
    }
    if (find(bounceAttackScript)) {
        myBuffs.bounceAttack = true;
        bounce = bounceAttackScript;
    }
}

void BaseBehaviour::InitiateBaseValues() {
    bonusDamage = 0;
    bonusAttackSpeedMultiplier = 1;
    // A King keeps the regeneration it came with. Other units start from 0 and gain it through
    // later bonuses, such as Buff() with "HealthReg".
    if (!isKing(gameObject().name()))
        hpReg = 0;
    // The aura flags record bonuses held in the stats just reset. A copy of a buffed unit (the
    // build grid's copy at every wave start) brings the flags along; left set, they would keep
    // every aura of their kind off the copy for good.
    myBuffs.attackSpeedAura = false;
    myBuffs.leadershipAura = false;
    myBuffs.commandAura = false;
    myBuffs.healingAura = false;
    myBuffs.superiorHealingAura = false;
}

void BaseBehaviour::DisableScripts() {
    // A removal takes effect when the frame ends; the abilities' routines stop now, so that a
    // dying caster casts nothing more in the frame of its death.
    for (std::string_view type : kActiveAbilities)
        if (Component* c = gameObject().getComponent(type)) {
            c->stopAllRoutines();
            engine().destroy(*c);
        }
    // Mind control destroys the minions it took over before it goes.
    if (MindControl* c = gameObject().getComponent<MindControl>()) {
        c->KillThem();
        c->stopAllRoutines();
        engine().destroy(*c);
    }
}

// ---- Scans ----------------------------------------------------------------------------------

void BaseBehaviour::scan(std::string_view tag, bool skipSelf, std::vector<Ref<GameObject>>& list,
                         std::vector<Ref<GameObject>>& spare) {
    // The pass fills the spare list and swaps it in: the list is replaced as a whole, and the
    // two buffers keep their capacity, so a warm scan allocates nothing.
    spare.clear();
    // With no physics world nothing is collected, and the swap below still replaces the old list
    // with an empty one.
    if (PhysicsWorld* world = engine().system<PhysicsWorld>()) {
        world->overlapSphere(transform().position(), static_cast<float>(aggroRange),
                             collidersInSphere_);
        const Collider* own = ownCollider.get();
        for (Collider* c : collidersInSphere_) {
            if (skipSelf && c == own)
                continue;
            // One entry is made per reported collider, with no duplicate check: an object reported
            // through two colliders is listed twice.
            GameObject& o = c->gameObject();
            if (o.compareTag(tag))
                spare.emplace_back(o);
        }
    }
    list.swap(spare);
}

// Allies are scanned about half as often as enemies, every 1 to 1.5 seconds against 0.5 to 0.7.
// The random wait also lets units that started together drift apart, so their scans do not all
// fall in one frame.
Routine BaseBehaviour::UpdateLegionnaireAllies() {
    for (;;) {
        scan(kLegionnaireTag, true, legionnairesWithinRange, spareLegionnaires_);
        co_await waitSeconds(engine().random().range(1.0f, 1.5f));
    }
}

Routine BaseBehaviour::UpdateLegionnaireEnemies() {
    for (;;) {
        scan(kMinionTag, false, minionsWithinRange, spareMinions_);
        GameObject* best = getClosest(minionsWithinRange);
        // A pass that finds nobody clears closestMinion, while closestMinionCollider keeps its
        // last value. Attack code therefore tests both handles.
        closestMinion = best;
        if (best)
            closestMinionCollider = best->getComponent<Collider>();
        co_await waitSeconds(engine().random().range(0.5f, 0.7f));
    }
}

Routine BaseBehaviour::UpdateMinionAllies() {
    for (;;) {
        scan(kMinionTag, true, minionsWithinRange, spareMinions_);
        co_await waitSeconds(engine().random().range(1.0f, 1.5f));
    }
}

Routine BaseBehaviour::UpdateMinionEnemies() {
    for (;;) {
        scan(kLegionnaireTag, false, legionnairesWithinRange, spareLegionnaires_);
        GameObject* best = getClosest(legionnairesWithinRange);
        // Assigned after getClosest() has refreshed the distances, so those still describe the
        // former target until the next refresh.
        closestLegionnaire = best;
        if (best)
            closestLegionnaireCollider = best->getComponent<Collider>();
        co_await waitSeconds(engine().random().range(0.6f, 0.8f));
    }
}

GameObject* BaseBehaviour::getClosest(const std::vector<Ref<GameObject>>& list) {
    GameObject* best = nullptr;
    float bestDistance = 0;
    const glm::vec3 from = transform().position();
    const GameObject* self = &gameObject();
    for (const Ref<GameObject>& entry : list) {
        GameObject* o = entry.get();
        if (!o || o == self)
            continue;
        const float d = glm::distance(from, o->transform().position());
        // A bestDistance of 0 stands for no candidate yet, so the first live entry is accepted
        // whatever its distance. With entries at 8, 5 and 6, the first is taken, the second
        // replaces it and the third is rejected.
        if (bestDistance == 0 || d < bestDistance) {
            best = o;
            bestDistance = d;
        }
    }
    // Distances still refer to the targets of the previous pass; they catch up at the next.
    updateDistancesToClosest();
    return best;
}

// A missing target gives distance 0, and fighting() reads 0 as nothing to attack. A target found
// for the first time therefore starts to count at the next call, as a rule one scan later.
void BaseBehaviour::updateDistancesToClosest() {
    const GameObject& self = gameObject();
    distanceToClosestLegionnaire = closestLegionnaire ? distance(self, *closestLegionnaire) : 0;
    distanceToClosestMinion = closestMinion ? distance(self, *closestMinion) : 0;
}

// ---- Movement -------------------------------------------------------------------------------

bool BaseBehaviour::agentEnabled() const {
    // False for a unit without an agent, and also while freeze() keeps the agent switched off.
    const NavAgent* agent = ownAgent.get();
    return agent && agent->isActiveAndEnabled();
}

void BaseBehaviour::setWalk(bool walk) {
    if (Animator* a = ownAnimator.get())
        a->setBool("walk", walk);
}

void BaseBehaviour::setDestination(glm::vec3 at) {
    if (!agentEnabled())
        return;
    NavAgent& agent = *ownAgent;
    // Asking again for the point the agent already has a path to would plan the same path:
    // the movement pass repeats its destination several times a second.
    const glm::vec3 placed = agent.destination();
    // Height is left out, so only the distance on the ground counts. A point moved by 0.2 keeps
    // the path, since 0.04 is below the squared limit 0.0625; one moved by 0.3 gives 0.09 and is
    // planned again. Without a path, the request goes through whatever the distance.
    const float dx = at.x - placed.x, dz = at.z - placed.z;
    if (agent.hasPath() && dx * dx + dz * dz < kSameDestination * kSameDestination)
        return;
    agent.setDestination(at);
}

Routine BaseBehaviour::walking() {
    for (;;) {
        GameObject& self = gameObject();
        const bool king = isKing(self.name());
        // While isAttacking is set, fighting() has control and the unit must stand. Kings get no
        // movement orders from this loop.
        if (!isAttacking && !king) {
            if (self.compareTag(kMinionTag)) {
                setWalk(true);
                // For a target whose distance still reads 0, neither this branch nor the waypoint
                // branch runs: the agent keeps its former destination until a refresh fills the
                // distance in.
                if (closestLegionnaire && distanceToClosestLegionnaire != 0 && agentEnabled()) {
                    goTowards = closestLegionnaire->transform().position();
                    setDestination(goTowards);
                    co_await waitSeconds(0.05);
                    if (closestLegionnaire && !ownAgent->hasPath() &&
                        !isKing(closestLegionnaire->name()) && agentEnabled())
                        TryToWalkToAnotherLegionnaire();
                    co_await waitSeconds(0.05);
                    // Other routines ran during the wait, so target and agent are tested afresh. A
                    // minion with no path to the King shifts sideways by up to 10 along x, keeping
                    // its z, and heads for its target again on the next pass.
                    if (closestLegionnaire && ownAgent && !ownAgent->hasPath() &&
                        isKing(closestLegionnaire->name())) {
                        const int dx = engine().random().range(-10, 10);
                        goTowards =
                            transform().position() + glm::vec3(static_cast<float>(dx), 0.0f, 0.0f);
                        setDestination(goTowards);
                    }
                } else if (agentEnabled() && !closestLegionnaire) {
                    goTowards = nextWayPoint;
                    setDestination(goTowards);
                }
            }
            if (self.compareTag(kLegionnaireTag)) {
                GameFlowScript* flow = gameFlowScript.get();
                // The aggro flag lives in GameFlowScript and is shared: the first legionnaire sent
                // after a minion raises it, and from then on legionnaires without a target of
                // their own march as well. OnDeath() lowers it when no minions are left.
                const bool aggro = flow && flow->legionniareAggro;
                // Without a bank the count reads 0, and both walking branches below need a count
                // other than 0, so no legionnaire is sent off.
                const int left = bank ? bank->MinionsLeft() : 0;
                // Standing still takes the absence of aggro plus either no target or shouldWalk
                // switched off. Once aggro is up, shouldWalk no longer holds a legionnaire back.
                if ((!closestMinion || !shouldWalk) && !aggro) {
                    setWalk(false);
                } else if (aggro && !closestMinion && left != 0) {
                    flow->legionniareAggro = true;
                    setWalk(true);
                    // The agent has to be enabled before setDestination(), which ignores requests
                    // while it is off.
                    if (ownAgent)
                        ownAgent->setEnabled(true);
                    // The portal end of the lane lies toward -z.
                    goTowards = transform().position() + glm::vec3(0.0f, 0.0f, -50.0f);
                    setDestination(goTowards);
                } else if (closestMinion && left != 0) {
                    if (flow)
                        flow->legionniareAggro = true;
                    setWalk(true);
                    if (ownAgent)
                        ownAgent->setEnabled(true);
                    goTowards = closestMinion->transform().position();
                    setDestination(goTowards);
                    if (agentEnabled() && !ownAgent->hasPath())
                        TryToWalkToAnotherMinion();
                }
            }
        }
        co_await waitSeconds(engine().random().range(0.1f, 0.2f));
    }
}

void BaseBehaviour::TryToWalkToAnotherLegionnaire() {
    // A list of one can hold no alternative to the blocked target, so the search is skipped.
    // Otherwise the others are tried in scan order, not by distance, and the first that yields a
    // path wins.
    if (legionnairesWithinRange.size() > 1) {
        for (const Ref<GameObject>& entry : legionnairesWithinRange) {
            if (!agentEnabled())
                break;
            GameObject* o = entry.get();
            if (!o || o == closestLegionnaire.get())
                continue;
            ownAgent->setDestination(o->transform().position());
            if (ownAgent->hasPath()) {
                closestLegionnaire = o;
                // Without this refresh, fighting() would go on comparing the attack range with the
                // distance to the old target until the next scan.
                updateDistancesToClosest();
                return;
            }
        }
    }
    // Last resort when no other legionnaire can be reached: walk 5 to 10 units along +z, away from
    // the portal end, but only if the target lies further that way. Otherwise no new point is set
    // here.
    if (closestLegionnaire &&
        closestLegionnaire->transform().position().z > transform().position().z) {
        const int n = engine().random().range(5, 10);
        goTowards = transform().position() + glm::vec3(0.0f, 0.0f, static_cast<float>(n));
        setDestination(goTowards);
    }
}

// The legionnaires' counterpart, without a fallback walk: if no other minion yields a path,
// closestMinion stays as it is and the next pass of walking() tries again.
void BaseBehaviour::TryToWalkToAnotherMinion() {
    for (const Ref<GameObject>& entry : minionsWithinRange) {
        if (!agentEnabled())
            return;
        GameObject* o = entry.get();
        if (!o || o == closestMinion.get())
            continue;
        ownAgent->setDestination(o->transform().position());
        if (ownAgent->hasPath()) {
            closestMinion = o;
            updateDistancesToClosest();
            return;
        }
    }
}

// ---- Attacks --------------------------------------------------------------------------------

Routine BaseBehaviour::fighting() {
    Ref<GameObject> oldTarget;
    for (;;) {
        // A frozen unit polls every 0.1 seconds and starts no attack. isAttacking and the agent or
        // obstacle state stay as they were until froozen clears.
        if (froozen) {
            co_await waitSeconds(0.1);
            continue;
        }
        GameObject& self = gameObject();
        const bool minion = self.compareTag(kMinionTag);
        const bool legionnaire = self.compareTag(kLegionnaireTag);
        const bool king = isKing(self.name());
        const float range = static_cast<float>(attackRange);
        const float dL = distanceToClosestLegionnaire;
        const float dM = distanceToClosestMinion;
        // The lower bound of 0 shuts out a missing target. A minion with attackRange 2 attacks a
        // legionnaire at 1.9 but not at 2; against the King the last test subtracts kKingReach, so
        // the same minion already attacks at 7.9. Kings are judged by the minion distance, as
        // legionnaires are.
        const bool attacking =
            (minion && 0 < dL && dL < range) || ((legionnaire || king) && 0 < dM && dM < range) ||
            (minion && closestLegionnaire && isKing(closestLegionnaire->name()) && dL != 0 &&
             range > dL - kKingReach);
        if (!attacking) {
            isAttacking = false;
            // navmeshActive is raised by freeze() and cleared by unfreeze(), so the switch happens
            // on a change of state and not on every poll. Repeating it would restart the radius
            // growth each time.
            if (navmeshActive && !king)
                unfreeze();
            co_await waitSeconds(0.1);
            continue;
        }
        isAttacking = true;
        if (!navmeshActive && !king)
            freeze();
        setWalk(false);
        GameObject* target = nullptr;
        if (minion && closestLegionnaireCollider && closestLegionnaire)
            target = closestLegionnaire.get();
        else if (legionnaire && closestMinionCollider && closestMinion)
            target = closestMinion.get();
        // The stored distance can outlive the target: a unit destroyed since the last scan leaves
        // an empty handle. The loop then polls until a scan has caught up.
        if (!target) {
            co_await waitSeconds(0.1);
            continue;
        }
        // look() keeps turning toward one target by itself, so it is restarted only when the
        // target changes. The old routine is stopped first, or two of them would pull the unit in
        // different directions.
        if (!oldTarget || oldTarget.get() != target) {
            oldTarget = target;
            stopRoutine("look");
            startRoutine("look", look(target));
        }
        if (Animator* a = ownAnimator.get())
            a->setTrigger(engine().random().range(1, 3) == 1 ? "attack1" : "attack2");
        // The blow runs beside this loop, so its delay does not lengthen the interval. attackSpeed
        // is a wait in seconds, where less is faster: 1.5 with a multiplier of 0.8 gives 1.2, and
        // with the fixed 0.1 a swing starts about every 1.3 seconds.
        startRoutine("applyDamage", applyDamage());
        co_await waitSeconds(attackSpeed * bonusAttackSpeedMultiplier);
        co_await waitSeconds(0.1);
    }
}

void BaseBehaviour::freeze() {
    // The agent goes off before the obstacle comes on, and unfreeze() brings the agent back only
    // after the obstacle went off, so these two methods do not have both active at once.
    navmeshActive = true;
    if (NavAgent* agent = ownAgent.get())
        agent->setEnabled(false);
    if (NavObstacle* obstacle = navmeshobstacle.get())
        obstacle->setEnabled(true);
}

void BaseBehaviour::unfreeze() {
    navmeshActive = false;
    if (NavAgent* agent = ownAgent.get()) {
        // A unit that stops again while still growing back keeps the radius it grows toward;
        // reading the half-grown radius would shrink it a little more at every stop.
        if (!engine().scheduler().isRunning(growing_))
            targetRadius = agent->radius;
        agent->setRadius(kShrunkRadius);
    }
    if (NavObstacle* obstacle = navmeshobstacle.get())
        obstacle->setEnabled(false);
    // The old growth is stopped only now, after isRunning() was asked above; stopping it first
    // would make a half-grown radius pass for the full one. It must stop before the new one
    // starts, or both would set the radius in turn.
    stopRoutine(growing_);
    growing_ = startRoutine("incAgentRadius", incAgentRadius());
}

Routine BaseBehaviour::incAgentRadius() {
    // The agent returns 0.02 seconds after unfreeze() switched the obstacle off, not in the same
    // step.
    co_await waitSeconds(0.02);
    if (NavAgent* agent = ownAgent.get())
        agent->setEnabled(true);
    tempRadius = kShrunkRadius;
    // Grows by 0.05 every 0.2 seconds. For a targetRadius of 0.42 the values are 0.25, 0.3, 0.35,
    // 0.4 and 0.45, where the loop ends. A target of 0.2 or less leaves the agent at the shrunk
    // radius.
    while (tempRadius < targetRadius) {
        tempRadius += kRadiusStep;
        if (NavAgent* agent = ownAgent.get())
            agent->setRadius(tempRadius);
        co_await waitSeconds(0.2);
    }
}

Routine BaseBehaviour::look(Ref<GameObject> target) {
    for (;;) {
        co_await endOfFrame();
        GameObject* o = target.get();
        if (!o)
            co_return;
        // A killed minion's object stays for another second, so the handle alone would keep the
        // unit turning toward a corpse; the death flag ends it in time.
        const BaseBehaviour* unit = o->getComponent<BaseBehaviour>();
        if (!unit || unit->alreadyDiedOnce)
            co_return;
        glm::vec3 to = o->transform().position() - transform().position();
        to.y = 0;
        // Normalizing a vector of zero length would give NaN, so a target on the very same spot is
        // skipped for this frame.
        if (glm::dot(to, to) < 1e-12f)
            continue;
        to = glm::normalize(to);
        glm::vec3 forward = transform().forward();
        forward.y = 0;
        forward = glm::dot(forward, forward) < 1e-12f ? to : glm::normalize(forward);
        // Turn about the vertical axis by at most 10 radians per second.
        const float maxTurn = 10.0f * deltaTime();
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN, hence the clamp. At 60 frames a second maxTurn is about 0.167 radians or 9.5
        // degrees, so a half turn takes about 19 frames.
        const float angle = std::acos(std::clamp(glm::dot(forward, to), -1.0f, 1.0f));
        glm::vec3 facing = to;
        if (angle > maxTurn) {
            // The sign is that of the vertical part of forward cross to. Facing +z with the target
            // at +x gives 1, and the rotation below then moves the facing toward +x. A target
            // exactly behind gives 0 and turns the same way.
            const float side = forward.z * to.x - forward.x * to.z >= 0 ? 1.0f : -1.0f;
            const float a = side * maxTurn;
            facing = {forward.x * std::cos(a) + forward.z * std::sin(a), 0.0f,
                      -forward.x * std::sin(a) + forward.z * std::cos(a)};
        }
        transform().lookAt(transform().position() + facing);
    }
}

Routine BaseBehaviour::applyDamage() {
    // The blow lands 0.3 seconds into the swing, and deliverBlow() looks up the target only then,
    // so it may be another than the one the swing began on. A unit that dies in the meantime loses
    // the blow, because OnDeath() stops its routines.
    co_await waitSeconds(0.3);
    bool extraBlow = false;
    if (DoubleStrike* twice = doubleStrikeScript.get()) {
        twice->StrikeTwice();
        extraBlow = twice->takeExtraAttack();
    }
    // Crit takes precedence: a unit with both components never asks Coupdegrace. The result is
    // kept in a field because initiateProjectile() uses it for a shot and the target's OnDamage()
    // reads it to decide whether to show the red number.
    if (Crit* crit = critScript.get())
        damageMultiplier = crit->crit();
    else if (Coupdegrace* coup = coupdegraceScript.get())
        damageMultiplier = coup->coupdegrace();
    else
        damageMultiplier = 1;
    if (ChanceOnHitAttackspeed* frenzy = chanceOnHitAS.get())
        frenzy->BuffAttackSpeed();
    // Without a live target for the first blow, the extra attack is dropped and no second swing is
    // shown.
    if (!deliverBlow() || !extraBlow)
        co_return;
    // Double strike's extra attack is a second swing of this attack that lands as quickly as
    // the first, on the target of that moment and with the same multiplier: the player sees
    // the unit strike twice. It is not an attack of its own, so it rolls nothing again.
    if (Animator* a = ownAnimator.get())
        a->setTrigger(engine().random().range(1, 3) == 1 ? "attack1" : "attack2");
    co_await waitSeconds(0.3);
    if (!alreadyDiedOnce)
        deliverBlow();
}

// Returns false only when there is no live target. True means the attack was carried out as far as
// this unit is concerned; the damage of a projectile or a bounce may come later.
bool BaseBehaviour::deliverBlow() {
    GameObject& self = gameObject();
    const bool legionnaire = self.compareTag(kLegionnaireTag);
    GameObject* target = nullptr;
    if (self.compareTag(kMinionTag)) {
        if (closestLegionnaireCollider)
            target = closestLegionnaire.get();
    } else if (legionnaire) {
        if (closestMinionCollider)
            target = closestMinion.get();
    }
    BaseBehaviour* unit = target ? target->getComponent<BaseBehaviour>() : nullptr;
    // A target that died earlier in this frame keeps its body until the frame ends; it is no
    // target any more.
    if (!unit || unit->alreadyDiedOnce)
        return false;
    // With baseDamage 20, bonusDamage 5 and a multiplier of 2 this is 50. initiateProjectile()
    // works out the same product for a shot, so a change to the formula belongs in both places.
    const float amount = (baseDamage + bonusDamage) * damageMultiplier;
    // The range alone decides how a unit fights: 10 or more shoots, 9 strikes directly. Bounce
    // replaces the ordinary projectile, and split shot with it.
    if (attackRange >= 10) {
        if (myBuffs.bounceAttack && bounce) {
            bounce->startStrike(*target, amount);
        } else {
            // Split shot is kept to legionnaires because minionsWithinRange holds their enemies;
            // for a minion the same list holds its own side.
            initiateProjectile(*unit);
            if (legionnaire)
                if (SplitShot* split = splitShotScript.get())
                    split->SplitShotAction(minionsWithinRange, target);
        }
        return true;  // ranged attacks do not stun or stomp
    }
    // This call may run the target's whole OnDeath(). The target's object still exists afterwards,
    // since removals wait for the end of the frame, so the passives below can be handed it.
    unit->OnDamage(damagetype, amount, &self);
    // The hit may have killed this unit (thorns): a dead unit's passives are not called.
    if (alreadyDiedOnce)
        return true;
    if (Splash* area = splashScript.get())
        area->SplashAction(*target);
    if (myBuffs.lifestealActive)
        if (kw::Lifesteal* steal = lifesteal.get())
            steal->lifesteal();
    // Tested again for a death during splash or lifesteal: a dead unit must not summon, stun or
    // start damage over time.
    if (alreadyDiedOnce)
        return true;
    if (legionnaire) {
        if (Illusions* illusions = illusionScript.get())
            illusions->summonIllusion();
        if (ChanceOnHitSummon* summon = chanceOnHitSummon.get())
            summon->summonUnit();
        if (DamageOverTime* dot = damageOverTimeScript.get())
            dot->startOn(*target);
    }
    if (Stun* stun = stunScript.get())
        stun->startOn(*target);
    if (Stomp* stomp = stompScript.get())
        stomp->applyStuns();
    return true;
}

// ---- Damage and death -----------------------------------------------------------------------

void BaseBehaviour::showFloatingText(glm::vec3 at, glm::vec4 colour, const std::string& text) {
    // Colour and text are set on the copy, so the template stays unchanged for the next use. A
    // label in the world is tried first, then a UI label; a unit without a template shows nothing.
    GameObject* original = bountyText.get();
    if (!original)
        return;
    GameObject& copy = engine().instantiate(*original, at, glm::quat(1, 0, 0, 0));
    if (auto* label = copy.getComponentInChildren<WorldText>(true)) {
        label->color = colour;
        label->text = text;
    } else if (auto* uiLabel = copy.getComponentInChildren<Text>(true)) {
        uiLabel->color = colour;
        uiLabel->text = text;
    }
}

// Negative damage is a heal. calibratedDamage passes through the steps in order: table and
// modifier, heal correction, block, hitpoint, then thorns, which returns the amount left after the
// block. The shield wall and the King's camera look at the new hitpoint, and the death check comes
// last, so both still act on the hit itself. The attacker may be null.
void BaseBehaviour::OnDamage(kw::DamageType damageType, float damage, GameObject* attacker) {
    const std::string noTag;
    const std::string& attackerTag = attacker ? attacker->tag() : noTag;
    // A ratio of 1.5, damage of 20 and a modifier of 0.8 give 24.
    calibratedDamage = DamageRatios::calculate(damageType, armortype) * damage * damageModifier;
    BaseBehaviour* attackerUnit = attacker ? attacker->getComponent<BaseBehaviour>() : nullptr;
    // The number appears over the attacker and is taken before the block step, cut to a whole
    // number: 24.7 shows as 24.
    if (attackerUnit && attackerUnit->damageMultiplier > 1 && calibratedDamage > 0)
        showFloatingText(attacker->transform().position(), kCritColour,
                         fmt::format("{}", static_cast<int>(calibratedDamage)));
    // A heal of -30 at ratio 0.5 comes out as -15, is put back to -30 here and shows as 30.
    // Subtracting it below raises hitpoint by 30.
    if (calibratedDamage < 0) {
        // A heal ignores the table and the modifier, unless either would take it to nothing.
        calibratedDamage = damage;
        showFloatingText(transform().position(), kHealColour,
                         fmt::format("{}", static_cast<int>(-damage)));
    }
    if (myBuffs.damageBlock && calibratedDamage > 0)
        if (DamageBlock* block = blockDamage.get())
            calibratedDamage = block->BlockDamage(calibratedDamage);
    // Damage from an attacker with this unit's own tag is dropped, while heals pass whatever the
    // tag. A heal is not capped here; updateHpReg() cuts hitpoint back to the maximum at its next
    // tick.
    if (calibratedDamage > 0 && attackerTag != gameObject().tag())
        hitpoint -= calibratedDamage;
    else if (calibratedDamage < 0)
        hitpoint -= calibratedDamage;
    // A dead unit still takes late hits and heals, and nothing else follows from them.
    if (myBuffs.thornsActive && damage > 0 && attacker && !alreadyDiedOnce)
        if (kw::Thorns* returns = thorns.get())
            if (BaseBehaviour* hitter = attacker->getComponent<BaseBehaviour>())
                returns->ReturnDamage(calibratedDamage, hitter);
    if (hitpoint > 0 && !alreadyDiedOnce)
        if (ShieldWall* wall = shieldWallScript.get())
            wall->ActivateShieldWall();

    GameFlowScript* flow = gameFlowScript.get();
    // Sends the camera to the King when his health falls below a tenth: 99 of 1000 triggers it,
    // 100 does not. The flag is raised at once so that the following hits do not start the move
    // again, and the test for a maximum of 0 guards the division.
    if (isKing(gameObject().name()) && maxHitPoint != 0 && hitpoint / maxHitPoint < 0.1f && flow &&
        !flow->alreadySwitchToKingCameraOnce) {
        flow->alreadySwitchToKingCameraOnce = true;
        Camera* cam = Camera::main(engine());
        if (cam)
            if (auto* transitions = cam->gameObject().getComponent<TransitionHandler>())
                transitions->ResetTriggers();
        flow->cameraMoveTime = 1.5f;
        if (cam)
            if (auto* animator = cam->gameObject().getComponent<Animator>())
                animator->setTrigger("SwipeUp");
    }
    // The flag goes up before OnDeath() runs, so a further hit dealt in the course of the death
    // lowers hitpoint but does not enter here a second time.
    if (hitpoint <= 0 && !alreadyDiedOnce) {
        alreadyDiedOnce = true;
        froozen = true;
        OnDeath(attacker);
    }
}

// Holds are counted, so overlapping ones do not cut each other short: after two holds the first
// release leaves a count of 1 and the unit frozen, and the second frees it. Each hold needs its
// own release.
void BaseBehaviour::holdFrozen() {
    ++frozenHolds_;
    froozen = true;
}

void BaseBehaviour::releaseFrozen() {
    // A surplus release must not push the count below 0, or the next hold would bring it only to 0
    // and its freeze could be lifted too early.
    if (frozenHolds_ > 0)
        --frozenHolds_;
    // Death froze the unit for good; a hold that runs out afterwards must not wake it.
    if (frozenHolds_ == 0 && !alreadyDiedOnce)
        froozen = false;
}

// Takes the unit out of play in a fixed order: routines and navigation stop, the body goes, bounty
// and counts are settled, a split may add minions, and only then is the end of the wave tested.
// The attacker may be null; a minion then pays its full price.
void BaseBehaviour::OnDeath(GameObject* attacker) {
    // Callers other than OnDamage (the tutorial kills every minion) may reach a unit that is
    // already dead: the death, its bounty and its count happen once.
    if (deathRan_)
        return;
    deathRan_ = true;
    alreadyDiedOnce = true;
    froozen = true;
    if (ClickHandler* panel = click.get())
        panel->StopDeadTooltip(*this);
    Engine& e = engine();
    GameObject& self = gameObject();
    if (attacker && (attacker->compareTag(kMinionTag) || attacker->compareTag(kLegionnaireTag)))
        if (auto* unit = attacker->getComponent<BaseBehaviour>())
            unit->updateDistancesToClosest();
    // Also ends an applyDamage() still waiting to land. Thorns can bring control here from inside
    // this unit's own deliverBlow(), which is why that method tests alreadyDiedOnce after its
    // calls.
    stopAllRoutines();
    // Both are switched off at once because the destroy calls further down take effect only when
    // the frame ends.
    if (NavObstacle* obstacle = navmeshobstacle.get(); obstacle && obstacle->enabled())
        obstacle->setEnabled(false);
    if (NavAgent* agent = ownAgent.get(); agent && agent->enabled())
        agent->setEnabled(false);
    if (isKing(self.name())) {
        GameObject* manager = e.find("NetworkManager");
        const NetworkScript* network = manager ? manager->getComponent<NetworkScript>() : nullptr;
        // No manager, or one without a NetworkScript, counts as single player. In multiplayer this
        // code leaves the end screen closed.
        if (!network || !network->multiplayer) {
            GameObject* mainUI = e.findWithTag("MainUI");
            if (GameObject* end = mainUI ? mainUI->findChild("GameOverSinglePlayer") : nullptr)
                end->setActive(true);
        }
    }
    // Scans find units through their colliders. Without its body, a corpse that stays for its
    // death animation is no longer picked up through this one.
    if (Collider* body = ownCollider.get())
        e.destroy(*body);
    GameFlowScript* flow = gameFlowScript.get();
    ResourceHandler* ledger = bank.get();
    if (self.compareTag(kMinionTag)) {
        if (ledger)
            ledger->UpdateMinionsLeft(-1);
        if (flow)
            flow->enemiesKilled += 1;
        int bounty = price;
        // A minion killed by the King counts as leaked as well as killed, and pays half its price
        // plus one: a price of 7 pays 4, a price of 8 pays 5. The one keeps the bounty of the
        // cheapest minion above zero.
        if (attacker && isKing(attacker->name())) {
            if (flow)
                flow->enemiesLeaked += 1;
            bounty = price / 2 + 1;
        }
        if (ledger)
            ledger->AddGold(bounty);
        showFloatingText(self.transform().position(), kBountyColour, fmt::format("+{}", bounty));
    } else if (self.compareTag(kLegionnaireTag)) {
        if (flow)
            flow->DeadLegionnaires.emplace_back(self);
    }
    // The split comes before the count is read: split minions join the count, and the wave
    // must not end under them when the last minion of the wave splits.
    if (SplitOnDeath* split = splitOnDeathScript.get())
        split->OnDeathSplit();
    // Aggro is lowered before the wait begins, so legionnaires without a target stand still at
    // their next walking() pass instead of marching on. The list of the dead starts empty for the
    // next wave.
    if (ledger && ledger->MinionsLeft() == 0 && flow) {
        flow->DeadLegionnaires.clear();
        flow->legionniareAggro = false;
        flow->StartWaitForOpponent();
    }
    DisableScripts();
    if (Animator* a = ownAnimator.get())
        a->setTrigger(e.random().range(1, 3) == 1 ? "death1" : "death2");
    if (GameObject* bar = self.findChild("Healthbar"))
        bar->setActive(false);
    if (NavAgent* agent = ownAgent.get())
        e.destroy(*agent);
    if (NavObstacle* obstacle = navmeshobstacle.get())
        e.destroy(*obstacle);
    // The delay of one second leaves the death animation time to play. A legionnaire's object is
    // not destroyed here, unless it is mind-controlled, in which case it goes without a delay.
    if (self.compareTag(kMinionTag))
        e.destroy(self, 1.0);
    if (mindcontrolled)
        e.destroy(self);
}

// ---- Projectiles ----------------------------------------------------------------------------

void BaseBehaviour::initiateProjectile(BaseBehaviour& target) {
    GameObject* original = projectile.get();
    if (!original) {
        log::warning("{}: a ranged unit without a projectile template does not shoot",
                     gameObject().path());
        return;
    }
    const glm::vec3 at = transform().position();
    GameObject& copy = engine().instantiate(*original, at, glm::quat(1, 0, 0, 0));
    ProjectileBehaviour* shot = copy.getComponent<ProjectileBehaviour>();
    projectileScript = shot;
    if (!shot) {
        log::warning("{}: the projectile template has no ProjectileBehaviour", original->path());
        // The copy already exists when the check fails, so it has to be removed or it would stay
        // in the scene.
        engine().destroy(copy);
        return;
    }
    // The damage is worked out at firing, with the multiplier rolled for this attack. The target
    // goes in as a handle, since it may be gone before the shot arrives. Initiate() comes last,
    // once every value it may need is set.
    shot->Damage((baseDamage + bonusDamage) * damageMultiplier);
    shot->DamageType(damagetype);
    shot->Target(Ref<BaseBehaviour>(target));
    shot->StartPos(at);
    shot->ProjectileSpeed(projectileSpeed);
    shot->Attacker(Ref<GameObject>(gameObject()));
    shot->XOffset(projectileXOffset);
    shot->YOffset(projectileYOffset);
    shot->ZOffset(projectileZOffset);
    shot->Initiate();
}

// ---- Buffs, regeneration, health bar --------------------------------------------------------

Routine BaseBehaviour::Buff(int duration, float amount, kw::DamageType damageType,
                            std::string affectedStat, Ref<GameObject> buffer) {
    // Runs on the caller's component and may outlive this unit: after every wait only `self`
    // is trusted.
    const Ref<BaseBehaviour> self(this);
    // The duration is in seconds. Four stat names are handled below; another name ends the routine
    // without effect.
    const float length = static_cast<float>(duration);
    float t = 0;
    if (affectedStat == "DoT") {
        // The amount is damage per second, dealt in tenths: 20 for 3 seconds gives ticks of 2,
        // about 30 of them and about 60 in all before the damage table. Each tick goes through
        // OnDamage(), so block, thorns and death apply to it as to a hit.
        const float tick = amount / 10;
        while (t < length) {
            if (!self)
                co_return;
            self->OnDamage(damageType, tick, buffer.get());
            t += 0.1f;
            co_await waitSeconds(0.1);
        }
    } else if (affectedStat == "AttackSpeed") {
        // Only the routine that made the change takes it back, and it takes back its own change
        // rather than writing back a saved value: a second buff started meanwhile, or a bonus
        // added meanwhile, would otherwise be kept for good or wiped.
        const bool mine = !myBuffs.aSBuffActive;
        float applied = 0;
        if (mine) {
            // A positive amount speeds the unit up, because attackSpeed is the wait between
            // attacks: 2 with an amount of 0.25 drops to 1.5. The 0.5 taken off is remembered and
            // added back, even if attackSpeed changed in between. A buff that finds another active
            // waits out its time and changes nothing.
            applied = attackSpeed * amount;
            attackSpeed -= applied;
            myBuffs.aSBuffActive = true;
        }
        while (t < length) {
            t += 1;
            co_await waitSeconds(1);
        }
        if (self && mine) {
            self->myBuffs.aSBuffActive = false;
            self->attackSpeed += applied;
        }
    } else if (affectedStat == "MovementSpeed") {
        // The agent gets a handle of its own because OnDeath() destroys it separately from the
        // unit: after the wait either one may be gone, and each is tested by itself.
        const Ref<NavAgent> agent = ownAgent;
        if (!agent)
            co_return;
        const bool mine = !myBuffs.mSBuffActive;
        float applied = 0;
        if (mine) {
            // Here a positive amount slows the unit, unlike the attack speed case: a speed of 4
            // with 0.5 drops to 2, and the same 2 is added back at the end.
            applied = agent->speed * amount;
            agent->speed -= applied;
            myBuffs.mSBuffActive = true;
        }
        while (t < length) {
            t += 1;
            co_await waitSeconds(1);
        }
        if (agent && mine) {
            if (self)
                self->myBuffs.mSBuffActive = false;
            agent->speed += applied;
        }
    } else if (affectedStat == "HealthReg") {
        myBuffs.healthregbuff = true;
        // Regeneration buffs add up, since each takes back exactly what it added: buffs of 2 and 3
        // on an hpReg of 0 give 5, and 3 remains when the first ends.
        hpReg += amount;
        while (t < length) {
            t += 1;
            co_await waitSeconds(1);
        }
        if (self) {
            self->myBuffs.healthregbuff = false;
            self->hpReg -= amount;
        }
    }
}

// Does nothing on a unit whose doT handle is empty.
void BaseBehaviour::StartDoTDamage(GameObject& target) {
    if (DamageOverTime* dot = doT.get())
        dot->startOn(target);
}

Routine BaseBehaviour::updateHpReg() {
    for (;;) {
        // With 95 of 100 hitpoints and an hpReg of 10 this gives 100, not 105. The cap works even
        // with an hpReg of 0, which is how an excess left by a heal is taken off.
        hitpoint = std::min(maxHitPoint, hitpoint + hpReg);
        co_await waitSeconds(1);
    }
}

Routine BaseBehaviour::UpdateHealthBar() {
    for (;;) {
        // The width is the health in percent: 150 of 200 gives 75. Only the width is written; the
        // height is read back and kept. A maximum of 0 shows an empty bar instead of dividing by
        // it.
        if (WidgetRect* bar = healthBar.get()) {
            // A unit below 0 shows an empty bar rather than a rectangle turned inside out.
            const float width =
                maxHitPoint != 0 ? std::max(0.0f, hitpoint / maxHitPoint * 100) : 0.0f;
            bar->setSizeDelta({width, bar->sizeDelta().y});
        }
        co_await waitSeconds(0.2);
    }
}

}  // namespace kw
