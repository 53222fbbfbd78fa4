// The stomp: after a melee hit, a chance to damage and freeze every enemy around the caster.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class Collider;

// Has no loop of its own: the unit record calls applyStuns after each melee hit. A stomp is
// ready until a roll succeeds, and busy until the freeze of one of its victims ends. Waits
// count game time. Works for legionnaires (victims: minions) and minions (victims:
// legionnaires) alike.
class Stomp : public Ability {
public:
    Ref<BaseBehaviour> baseBehaviour;  // the victim being processed
    float stompDuration = 0;
    float chanceToStomp = 0;
    float stompRadius = 0;
    float stompDamage = 0;
    Ref<GameObject> stunAnimation;
    Ref<GameObject> stompAnimation;
    bool alreadyStomped = false;
    Ref<GameObject> stunAnimationClone;
    Ref<GameObject> stompAnimationClone;
    std::vector<Ref<Collider>> collidersInSphere;

    static void describe(TypeBuilder<Stomp>& t);

    void start() override;
    // Victims still frozen by this stomp are freed when it goes (its unfreeze routines go
    // with it), so that no unit stays frozen for good.
    void onDestroy() override;

    void applyStuns();
    Routine waitALittle();
    Routine waitBeforeUnFreeze(Ref<BaseBehaviour> victim);
    // Frees the caster for its next roll once a stomp that found no victim has run its time.
    Routine waitBeforeReady();

    float StompDuration() const { return stompDuration; }
    void StompDuration(float v) { stompDuration = v; }
    float ChanceToStomp() const { return chanceToStomp; }
    void ChanceToStomp(float v) { chanceToStomp = v; }
    float StompRadius() const { return stompRadius; }
    void StompRadius(float v) { stompRadius = v; }
    float StompDamage() const { return stompDamage; }
    void StompDamage(float v) { stompDamage = v; }

private:
    void unfreeze(BaseBehaviour& victim);

    Ref<BaseBehaviour> caster_;
    std::vector<Collider*> query_;  // reused by every stomp
    // One entry per freeze not yet ended, in the order they began.
    std::vector<Ref<BaseBehaviour>> frozen_;
};

}  // namespace kw
