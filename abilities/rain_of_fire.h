// The rain of fire: a circle of ticks on the spot where the caster's nearest minion stood.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class Collider;

// Takes the caster's nearest minion, remembers where it stands and hits every minion within
// `aoeRange` of that spot once a second, `duration` + 1 times; the spot stays even when the
// target moves or dies. All waits count real time.
class RainOfFire : public Ability {
public:
    Ref<GameObject> spellEffect;
    Ref<GameObject> target;
    Ref<BaseBehaviour> legionnaire;
    int damagePerSecond = 0;
    int duration = 0;
    int aoeRange = 0;
    int cooldown = 0;

    static void describe(TypeBuilder<RainOfFire>& t);

    void start() override;
    // The rain of the moment goes 1.5 s after the component.
    void onDestroy() override;
    Routine CastRainOfFire();

    int DamagePerSecond() const { return damagePerSecond; }
    void DamagePerSecond(int v) { damagePerSecond = v; }
    int Duration() const { return duration; }
    void Duration(int v) { duration = v; }
    int AoeRange() const { return aoeRange; }
    void AoeRange(int v) { aoeRange = v; }
    int Cooldown() const { return cooldown; }
    void Cooldown(int v) { cooldown = v; }

private:
    std::vector<Collider*> inCircle_;  // reused by every tick
};

}  // namespace kw
