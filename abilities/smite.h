// The smite: a single strike on the caster's nearest minion after a short wind-up.
#pragma once

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Takes the caster's nearest minion, winds up for 0.3 s and strikes it if it is still alive,
// then waits `cooldown`. Without a minion it looks again after 2 to 5 s. Waits count game time.
class Smite : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    Ref<GameObject> spellEffect;
    int cooldown = 0;
    float damage = 0;

    static void describe(TypeBuilder<Smite>& t);

    void start() override;
    Routine applySmite();

    int Cooldown() const { return cooldown; }
    void Cooldown(int v) { cooldown = v; }
    float Damage() const { return damage; }
    void Damage(float v) { damage = v; }

private:
};

}  // namespace kw
