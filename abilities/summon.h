// The summoner: calls a new unit beside the caster while enemies are near.
#pragma once

#include <glm/vec3.hpp>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class NavAgent;

// While the caster has a minion target it summons a copy of `summonObject` 5 units toward -z
// of itself, facing the portal, every `cooldown` seconds, and stands still for `castTime`
// after each. Summons fight as ordinary units of the caster's side and outlive this
// component. Waits count game time.
class Summon : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    Ref<GameObject> summonObject;
    int cooldown = 10;
    float castTime = 1;
    glm::vec3 portalPosition{0.0f};
    Ref<GameObject> summon;

    static void describe(TypeBuilder<Summon>& t);

    void start() override;
    // A caster left standing by a cast cut short walks again.
    void onDestroy() override;
    Routine SummonSomething();
    Routine StandStillAfterCasting();

    GameObject* SummonObject() const { return summonObject.get(); }
    void SummonObject(GameObject* v) { summonObject = v; }
    int Cooldown() const { return cooldown; }
    void Cooldown(int v) { cooldown = v; }
    float CastTime() const { return castTime; }
    void CastTime(float v) { castTime = v; }

private:
    Ref<NavAgent> agent_;
    bool standing_ = false;  // StandStillAfterCasting has cleared shouldWalk
    bool warned_ = false;    // the missing template was reported
};

}  // namespace kw
