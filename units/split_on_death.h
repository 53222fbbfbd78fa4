// Split on death: a dying unit breaks into several units where it falls.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Called from the unit's death. Split minions join the wave: they go under "MinionsAlive"
// like spawned minions and are added to the count of minions left, so they outlive their
// parent's object (removed a second after its death) and the wave ends only when they are
// dead too. Split units of another tag stay children of the dying unit's object.
class SplitOnDeath : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    int amountOfSpawns = 3;
    Ref<GameObject> splitInto;

    static void describe(TypeBuilder<SplitOnDeath>& t);

    void awake() override;
    // Makes amountOfSpawns copies of splitInto, 2 units apart along x, centred on the unit.
    // Returns how many were made.
    int OnDeathSplit();
};

}  // namespace kw
