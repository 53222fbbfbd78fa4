// The heal: restores the most wounded of the caster and its allies in range, on a cooldown.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

// Every pass picks the lowest share of hit points among the caster and its allies in range and
// heals it by `healAmount` when the whole heal fits, or tops it up to full when it is below a
// quarter of its health; then waits `cooldown`. A frozen caster does not cast. All waits count
// game time. The King's bought heal is one of these.
class Heal : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;  // the caster
    Ref<BaseBehaviour> unit;         // the candidate being examined
    Ref<GameObject> tarEffect;       // the last heal effect made
    float healAmount = 10;
    float cooldown = 10;

    static void describe(TypeBuilder<Heal>& t);

    void start() override;
    Routine HealTarget();

    float HealAmount() const { return healAmount; }
    void HealAmount(float v) { healAmount = v; }
    float Cooldown() const { return cooldown; }
    void Cooldown(float v) { cooldown = v; }

    // The choice and the decision both healers share.
    //
    // The caster first, then each existing entry of its ally list in order; a candidate with a
    // lower share replaces the choice while the choice still has hit points above 0, so ties
    // keep the earlier unit and a fallen ally still in the list holds the choice for the pass.
    static BaseBehaviour* chooseTarget(BaseBehaviour& caster, Ref<BaseBehaviour>& candidate);
    // The caster's own side of its scans: legionnairesWithinRange for a legionnaire,
    // minionsWithinRange for a minion, none for any other tag.
    static const std::vector<Ref<GameObject>>* alliesOf(const BaseBehaviour& caster);
    // Wounded, alive, and either the whole amount fits or the unit is below a quarter of health.
    static bool needsHeal(const BaseBehaviour& target, float amount);
    // Heals by `amount` through the damage entry (shown as a green number), or fills the unit
    // up when the amount would overheal it.
    static void applyHeal(BaseBehaviour& target, float amount, GameObject& caster);
    // The heal effect: above the healed unit for 1.5 s.
    static constexpr glm::vec3 kEffectOffset{0.0f, 1.0f, 0.0f};
    static constexpr double kEffectLifetime = 1.5;
    // With no one to heal, a caster looks again after this long.
    static constexpr double kNoOneWait = 1.0;
    // A cast resets the caster's attack timer to this.
    static constexpr float kCastTime = -0.5f;
};

}  // namespace kw
