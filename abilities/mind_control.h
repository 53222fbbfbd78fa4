// Mind control: takes the caster's nearest minion over for the player's side.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class GameFlowScript;
class ResourceHandler;

// While the caster has a minion target that is neither a boss, nor already taken, nor dead, it
// takes it over: retagged a legionnaire, its bounty paid and its count taken off the minions
// left, moved beside the caster, made larger and stronger. Then it waits `cooldown`. Waits
// count game time. A subject serves until it dies, its controller dies (KillThem) or the next
// build phase removes it.
class MindControl : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    Ref<ResourceHandler> resourceHandler;
    Ref<GameFlowScript> gameFlow;
    int cooldown = 20;
    float hpXIncrease = 1.5f;
    float damageXIncrease = 1.5f;
    float sizeXIncrease = 1.5f;
    std::vector<Ref<GameObject>> mySubjects;

    static void describe(TypeBuilder<MindControl>& t);

    void start() override;
    Routine ControlMind();
    // Takes `minion` over now; false if it may not be taken (boss, already taken, dead, not a
    // unit).
    bool TakeOver(GameObject& minion);
    // Removes every subject still in the scene. Their bounty was paid and their count taken
    // off when they were taken over, so removing them pays and counts nothing more.
    void KillThem();

    int Cooldown() const { return cooldown; }
    void Cooldown(int v) { cooldown = v; }
};

}  // namespace kw
