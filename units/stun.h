// Stun: a chance per melee hit to freeze the target for a while.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// One stun per component at a time. While stunned, a target does not attack; one that was
// walking loses its current path.
class Stun : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    float stunDuration = 0;
    float stunChance = 0;
    Ref<GameObject> stunAnimation;
    bool alreadyStunned = false;
    Ref<GameObject> stunAnimationClone;

    static void describe(TypeBuilder<Stun>& t);

    void awake() override;
    // Runs on this component, so that the stun ends on time even if the stunner dies first.
    Routine applyStun(Ref<GameObject> target);
    // Starts applyStun on this component.
    void startOn(GameObject& target);
};

}  // namespace kw
