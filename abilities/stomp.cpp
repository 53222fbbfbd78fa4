// The stomp's roll, its victims' damage and freeze, and their release.
#include "abilities/stomp.h"

#include <algorithm>

#include "abilities/spell_casting.h"
#include "common/unit_roles.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "units/base_behaviour.h"

namespace kw {

// The two waiting routines that end a stomp are not registered here; waitALittle starts them
// directly, without a name.
void Stomp::describe(TypeBuilder<Stomp>& t) {
    using S = Stomp;
    describeAbility(t);
    t.field("baseBehaviour", &S::baseBehaviour)
        .field("stompDuration", &S::stompDuration)
        .field("chanceToStomp", &S::chanceToStomp)
        .field("stompRadius", &S::stompRadius)
        .field("stompDamage", &S::stompDamage)
        .field("stunAnimation", &S::stunAnimation)
        .field("stompAnimation", &S::stompAnimation)
        .field("alreadyStomped", &S::alreadyStomped)
        .field("stunAnimationClone", &S::stunAnimationClone)
        .field("stompAnimationClone", &S::stompAnimationClone)
        .field("collidersInSphere", &S::collidersInSphere)
        .operation("applyStuns", &S::applyStuns)
        .routine("waitALittle", &S::waitALittle);
}

void Stomp::start() {
    caster_ = gameObject().getComponent<BaseBehaviour>();
}

void Stomp::onDestroy() {
    // Each entry stands for one holdFrozen that has not been paid back, so each gets exactly one
    // release; victims already gone from the scene are skipped.
    for (const Ref<BaseBehaviour>& victim : frozen_)
        if (BaseBehaviour* unit = victim.get())
            unfreeze(*unit);
    frozen_.clear();
}

// Returns at once. The ready check and the roll come 0.3 s later in waitALittle, so hits in quick
// succession can each have a routine pending.
void Stomp::applyStuns() {
    startRoutine("waitALittle", waitALittle());
}

Routine Stomp::waitALittle() {
    co_await waitSeconds(0.3);
    // Tested after the wait, with no further wait before the flag is set below, so of several
    // pending routines only one can stomp.
    if (alreadyStomped)
        co_return;
    // With chanceToStomp at 0.25, a roll of 0.4 ends here and a roll of 0.2 goes on. A failed roll
    // leaves the stomp ready, so the next hit rolls again.
    if (engine().random().range(0.0f, 1.0f) > chanceToStomp)
        co_return;
    alreadyStomped = true;
    Engine& e = engine();
    GameObject& self = gameObject();
    castAnimation("spell1");
    if (BaseBehaviour* caster = caster_.get())
        caster->time = 0;
    // Read after the wind-up, so the circle is centred where the caster stands now, not where it
    // stood at the hit.
    const glm::vec3 at = transform().position();
    if (GameObject* made = showEffect(stompAnimation, at, spell::kNoRotation, stompDuration))
        stompAnimationClone = made;

    const bool byLegionnaire = self.compareTag(kLegionnaireTag);
    // A caster with neither tag gets an empty victim tag, which skips the query below and leads to
    // waitBeforeReady.
    const std::string_view victimTag =
        byLegionnaire ? kMinionTag : (self.compareTag(kMinionTag) ? kLegionnaireTag : "");
    // Emptied even when no query follows, or the loop below would strike the previous stomp's
    // victims again.
    collidersInSphere.clear();
    if (PhysicsWorld* world = e.system<PhysicsWorld>(); world && !victimTag.empty()) {
        world->overlapSphere(at, stompRadius, query_);
        // Handles: the field outlives the frame in which the query's pointers are valid.
        for (Collider* c : query_)
            collidersInSphere.emplace_back(*c);
    }
    bool anyVictim = false;
    for (const Ref<Collider>& entry : collidersInSphere) {
        Collider* body = entry.get();
        if (!body || !body->gameObject().compareTag(victimTag))
            continue;
        BaseBehaviour* victim = body->gameObject().getComponent<BaseBehaviour>();
        if (!victim)
            continue;
        baseBehaviour = victim;
        const Transform& v = victim->transform();
        if (const GameObject* original = stunAnimation.get()) {
            const glm::quat rotation =
                byLegionnaire ? original->transform().rotation() : spell::kNoRotation;
            GameObject& clone = e.instantiate(*original, v.position() + 2.0f * v.up(), rotation);
            // The stun effect is timed to last as long as the freeze.
            e.destroy(clone, stompDuration);
            stunAnimationClone = clone;
        }
        victim->OnDamage(DamageType::Chaos, stompDamage, &self);
        victim->holdFrozen();
        if (Animator* a = victim->ownAnimator.get())
            a->setBool("walk", false);
        if (NavAgent* agent = victim->ownAgent.get(); agent && agent->enabled())
            agent->resetPath();
        // Recorded right after the hold, so onDestroy can release the victim if this component
        // goes before the routine started below has finished.
        frozen_.emplace_back(*victim);
        anyVictim = true;
        startRoutine(waitBeforeUnFreeze(Ref<BaseBehaviour>(*victim)));
    }
    // Nobody to freeze would leave the stomp busy for good: it becomes ready after the time a
    // freeze would have lasted, so the caster stomps at the same pace whoever stands near.
    if (!anyVictim)
        startRoutine(waitBeforeReady());
}

// The handle is passed by value, so the routine keeps its own copy through the wait and can tell
// afterwards whether the victim still exists.
Routine Stomp::waitBeforeUnFreeze(Ref<BaseBehaviour> victim) {
    co_await waitSeconds(stompDuration);
    // The entry goes before the release, so onDestroy cannot release the same hold twice. Only one
    // is erased, as a unit may have several.
    if (auto it = std::find(frozen_.begin(), frozen_.end(), victim); it != frozen_.end())
        frozen_.erase(it);
    if (BaseBehaviour* unit = victim.get())
        unfreeze(*unit);
    alreadyStomped = false;
}

Routine Stomp::waitBeforeReady() {
    co_await waitSeconds(stompDuration);
    alreadyStomped = false;
}

void Stomp::unfreeze(BaseBehaviour& victim) {
    // A victim the stomp killed stays frozen (the dead never fight again), and one that another
    // stun still holds stays frozen until that ends too.
    victim.releaseFrozen();
}

}  // namespace kw
