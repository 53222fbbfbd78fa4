// The necromancer: raises this wave's fallen legionnaires as short-lived summons.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class GameFlowScript;

// While the caster has a minion target it raises one fallen legionnaire of the current wave
// (the match flow's DeadLegionnaires) per pass: the raised unit appears 5 units toward -z of
// the corpse and is removed 15 s later. Each necromancer raises a corpse once; a corpse is
// raised at most `amount` times by all necromancers together. Waits count game time.
class Necromancy : public Ability {
public:
    Ref<BaseBehaviour> myBaseBehaviour;
    glm::vec3 portalPosition{0.0f};
    std::vector<Ref<GameObject>> AlreadySummoned;
    Ref<GameFlowScript> gameFlow;
    Ref<GameObject> summonObject;
    int cooldown = 0;
    float castTime = 1;
    int amount = 3;

    static void describe(TypeBuilder<Necromancy>& t);

    void start() override;
    // The corpses this necromancer raised leave the scene with it.
    void onDestroy() override;
    Routine SummonSomething();
    Routine StandStillAfterCasting();

    GameObject* SummonObject() const { return summonObject.get(); }
    void SummonObject(GameObject* v) { summonObject = v; }
    int Cooldown() const { return cooldown; }
    void Cooldown(int v) { cooldown = v; }
    float CastTime() const { return castTime; }
    void CastTime(float v) { castTime = v; }
    int Amount() const { return amount; }
    void Amount(int v) { amount = v; }

private:
    // The first entry of DeadLegionnaires this necromancer may raise, or none.
    GameObject* nextCorpse() const;

    bool standing_ = false;  // StandStillAfterCasting has cleared shouldWalk
};

}  // namespace kw
