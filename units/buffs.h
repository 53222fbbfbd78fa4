// The per-unit record of passive and running effects: which passives a unit has, and which timed
// effects are on it, so that effects of one kind do not stack.
#pragma once

#include "platform/core/fields.h"

namespace kw {

// A plain record owned by its unit, not a scene component. Every flag starts false.
struct Buffs {
    // Assigning a fresh Buffs through BaseBehaviour::MyBuffs overwrites every flag at once,
    // including those of effects still running.
    bool attackSpeedAura = false;
    bool leadershipAura = false;
    bool commandAura = false;
    // In BounceAttack::BounceStrike the flag alone is not enough: the unit must not have died, its
    // lifesteal reference must be set and the struck object needs a BaseBehaviour.
    bool lifestealActive = false;
    bool thornsActive = false;
    bool shieldWall = false;
    // BounceStrike needs the splash reference too, but only asks that the target still exists, not
    // that it has a BaseBehaviour.
    bool splashActive = false;
    bool healingAura = false;
    bool superiorHealingAura = false;
    bool damageBlock = false;
    bool bounceAttack = false;
    // A bool keeps no count: if two effects set one flag and the first to end clears it, it reads
    // false while the second still runs. Test it before starting an effect.
    bool doTEffect = false;
    bool bleed = false;
    bool poison = false;
    bool healthregbuff = false;
    bool mSBuffActive = false;
    bool aSBuffActive = false;

    // Pairs each flag with its field name as text. Nothing derives this list from the struct, so a
    // new flag needs its own entry.
    static void describeRecord(RecordFields<Buffs>& f) {
        f.field("attackSpeedAura", &Buffs::attackSpeedAura)
            .field("leadershipAura", &Buffs::leadershipAura)
            .field("commandAura", &Buffs::commandAura)
            .field("lifestealActive", &Buffs::lifestealActive)
            .field("thornsActive", &Buffs::thornsActive)
            .field("shieldWall", &Buffs::shieldWall)
            .field("splashActive", &Buffs::splashActive)
            .field("healingAura", &Buffs::healingAura)
            .field("superiorHealingAura", &Buffs::superiorHealingAura)
            .field("damageBlock", &Buffs::damageBlock)
            .field("bounceAttack", &Buffs::bounceAttack)
            .field("doTEffect", &Buffs::doTEffect)
            .field("bleed", &Buffs::bleed)
            .field("poison", &Buffs::poison)
            .field("healthregbuff", &Buffs::healthregbuff)
            .field("mSBuffActive", &Buffs::mSBuffActive)
            .field("aSBuffActive", &Buffs::aSBuffActive);
    }

    // The setters only store the value; no routine starts or stops. BaseBehaviour::MyBuffs()
    // returns a reference, so calls through it change the unit's own record.
    bool AttackSpeedAura() const { return attackSpeedAura; }
    void AttackSpeedAura(bool v) { attackSpeedAura = v; }
    bool LeadershipAura() const { return leadershipAura; }
    void LeadershipAura(bool v) { leadershipAura = v; }
    bool CommandAura() const { return commandAura; }
    void CommandAura(bool v) { commandAura = v; }
    bool LifestealActive() const { return lifestealActive; }
    void LifestealActive(bool v) { lifestealActive = v; }
    bool ThornsActive() const { return thornsActive; }
    void ThornsActive(bool v) { thornsActive = v; }
    // Inside this struct the accessor hides the class of the same name, so write kw::ShieldWall
    // for the class.
    bool ShieldWall() const { return shieldWall; }
    void ShieldWall(bool v) { shieldWall = v; }
    bool SplashActive() const { return splashActive; }
    void SplashActive(bool v) { splashActive = v; }
    bool HealingAura() const { return healingAura; }
    void HealingAura(bool v) { healingAura = v; }
    bool SuperiorHealingAura() const { return superiorHealingAura; }
    void SuperiorHealingAura(bool v) { superiorHealingAura = v; }
    bool DamageBlock() const { return damageBlock; }
    void DamageBlock(bool v) { damageBlock = v; }
    bool BounceAttack() const { return bounceAttack; }
    void BounceAttack(bool v) { bounceAttack = v; }
    bool DoTEffect() const { return doTEffect; }
    void DoTEffect(bool v) { doTEffect = v; }
    bool Bleed() const { return bleed; }
    void Bleed(bool v) { bleed = v; }
    bool Poison() const { return poison; }
    void Poison(bool v) { poison = v; }
    // The registered name follows the field, healthregbuff, not this method's capitals.
    bool HealthRegBuff() const { return healthregbuff; }
    void HealthRegBuff(bool v) { healthregbuff = v; }
    bool MSBuffActive() const { return mSBuffActive; }
    void MSBuffActive(bool v) { mSBuffActive = v; }
    bool ASBuffActive() const { return aSBuffActive; }
    void ASBuffActive(bool v) { aSBuffActive = v; }
};

}  // namespace kw
