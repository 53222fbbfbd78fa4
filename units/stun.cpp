// Stuns: freezing a target, its effect, and freeing it again.
#include "units/stun.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "units/base_behaviour.h"

namespace kw {

void Stun::describe(TypeBuilder<Stun>& t) {
    describeAbility(t);
    t.field("legionnaire", &Stun::legionnaire)
        .field("stunDuration", &Stun::stunDuration)
        .field("stunChance", &Stun::stunChance)
        .field("stunAnimation", &Stun::stunAnimation)
        .field("alreadyStunned", &Stun::alreadyStunned)
        .field("stunAnimationClone", &Stun::stunAnimationClone);
}

void Stun::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void Stun::startOn(GameObject& target) {
    startRoutine(applyStun(Ref<GameObject>(target)));
}

Routine Stun::applyStun(Ref<GameObject> target) {
    if (alreadyStunned) {
        co_await nextFrame();
        co_return;
    }
    if (!engine().random().chance(stunChance))
        co_return;
    const Ref<BaseBehaviour> victim = target ? target->getComponent<BaseBehaviour>() : nullptr;
    if (!victim)
        co_return;
    alreadyStunned = true;
    if (const GameObject* effect = stunAnimation.get()) {
        GameObject& clone =
            engine().instantiate(*effect, victim->transform().position(), glm::quat(1, 0, 0, 0));
        stunAnimationClone = clone;
        engine().destroy(clone, stunDuration);
    }
    victim->holdFrozen();
    if (Animator* a = victim->ownAnimator.get())
        a->setBool("walk", false);
    if (NavAgent* agent = victim->ownAgent.get(); agent && agent->isActiveAndEnabled())
        agent->resetPath();
    // Freed however the stun ends: on time, or because this routine was stopped (the
    // stunner's object deactivated or destroyed). A unit that died meanwhile stays frozen, as
    // every dead unit does.
    struct Release {
        Ref<Stun> self;
        Ref<BaseBehaviour> victim;
        ~Release() {
            if (BaseBehaviour* v = victim.get())
                v->releaseFrozen();
            if (Stun* s = self.get())
                s->alreadyStunned = false;
        }
    } release{Ref<Stun>(this), victim};
    co_await waitSeconds(stunDuration);
}

}  // namespace kw
