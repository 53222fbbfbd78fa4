// The greater heal: a heal on real time that also adds a heal-over-time to its target.
#pragma once

#include "abilities/ability.h"

namespace kw {

// Chooses and heals as Heal does (same rules), then adds `hotHeal` to the target's regeneration
// for `hotDuration` seconds. It casts while its caster is frozen, starts without a first delay,
// and counts real time, so its cooldowns and heal-over-time run on while the game is paused.
// Heals-over-time have no flag: two on one unit give it twice the extra regeneration.
class GreaterHeal : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;  // the caster
    Ref<BaseBehaviour> unit;         // the candidate being examined
    Ref<GameObject> tarEffect;       // the last heal effect made
    float healAmount = 10;
    float cooldown = 10;
    int hotDuration = 0;
    int hotHeal = 0;

    static void describe(TypeBuilder<GreaterHeal>& t);

    void start() override;
    Routine HealTarget();
    // The heal-over-time for one heal. HealTarget starts it on the target's own record rather
    // than on this component, so it runs its course even if the caster dies first, and ends
    // with the target: the bonus it adds is always taken back while the target lives.
    Routine HoThealTarget(Ref<BaseBehaviour> target);

    float HealAmount() const { return healAmount; }
    void HealAmount(float v) { healAmount = v; }
    float Cooldown() const { return cooldown; }
    void Cooldown(float v) { cooldown = v; }
    int HotDuration() const { return hotDuration; }
    void HotDuration(int v) { hotDuration = v; }
    int HotHeal() const { return hotHeal; }
    void HotHeal(int v) { hotHeal = v; }

private:
    // Takes its values, not this component, which may be gone before the routine ends.
    static Routine healOverTime(Ref<BaseBehaviour> target, float bonus, int seconds);
};

}  // namespace kw
