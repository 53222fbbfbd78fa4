// The shared working of the five aura kinds: a lasting bonus on the holder and on every ally
// its ally scan has found, one bonus per kind per unit, taken back when it no longer applies.
#pragma once

#include <string_view>
#include <vector>

#include "abilities/ability.h"

namespace kw {

// A holder tagged "Legionnaire" buffs its legionnairesWithinRange, one tagged "Minion" its
// minionsWithinRange, every 2 s on the kind's clock, the holder included. The unit's buff flag
// for the kind is the only guard against stacking: a unit that already carries the kind is
// skipped, so holders of one kind never add up while different kinds do.
//
// Each aura remembers the units it gave its bonus to and what it gave them. A bonus, once
// given, stays while the unit walks about: leaving the holder's range takes nothing back.
// Removing the aura (the holder's death, or the unit leaving the scene) takes back exactly what
// it gave from the holder and from the allies in the holder's current scan list; an ally that
// has walked out of range by then keeps the bonus for as long as it lives (its flag stays set,
// so no other holder of the kind adds a second one). A unit never loses a bonus this aura did
// not give it, so no stat goes below what it was without auras.
class Aura : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;  // the holder
    Ref<BaseBehaviour> unit;         // the unit of the current pass
    Ref<GameObject> spellEffect;     // the effect made from castEffect, or none

    void start() override;
    void onDestroy() override;

    // Shows the holder's aura effect (its first aura only) and starts the passes of its side.
    Routine InitAura();
    Routine ApplyLegionnaireAura();
    Routine ApplyMinionAura();

    // Units that carry this aura's bonus now, the holder included (tools and tests).
    int unitsGiven() const { return static_cast<int>(given_.size()); }

protected:
    template <class C>
    static void describeAura(TypeBuilder<C>& t) {
        describeAbility(t);
        t.field("legionnaire", &Aura::legionnaire)
            .field("unit", &Aura::unit)
            .field("spellEffect", &Aura::spellEffect);
    }
    template <class C>
    static void describeAuraRoutines(TypeBuilder<C>& t) {
        t.routine("InitAura", &Aura::InitAura)
            .routine("ApplyLegionnaireAura", &Aura::ApplyLegionnaireAura)
            .routine("ApplyMinionAura", &Aura::ApplyMinionAura);
    }

    // What one kind is: its flag in the buff record, the bonus it would give a unit now, how
    // that bonus is added and taken back, and the clock of its passes.
    virtual bool& flag(Buffs& buffs) const = 0;
    virtual float bonusFor(const BaseBehaviour& target) const = 0;
    virtual void add(BaseBehaviour& target, float bonus) const = 0;
    virtual void takeBack(BaseBehaviour& target, float bonus) const = 0;
    virtual AbilityClock clock() const = 0;
    // The healing aura is never seen on minions: it removes its effect at every minion pass.
    virtual bool hidesEffectOnMinions() const { return false; }

private:
    struct Given {
        Ref<BaseBehaviour> unit;
        float bonus;
    };
    Routine passes(std::string_view side);
    void give(BaseBehaviour& target);
    void takeBackFrom(Given& g);
    // Forgets the units that have left the scene.
    void forgetGone();
    // The removal step on one side: takes the bonus back from the holder and from the units of
    // that side's scan list that this aura gave it to, and forgets every unit it gave it to.
    void endOnSide(std::string_view side, const BaseBehaviour& holder);

    std::vector<Given> given_;  // erased in place, so a warm aura allocates nothing
};

}  // namespace kw
