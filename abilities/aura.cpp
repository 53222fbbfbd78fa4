// The aura passes, the aura effect, and the taking back of every bonus an aura gave.
#include "abilities/aura.h"

#include <algorithm>

#include "common/unit_roles.h"

namespace kw {

namespace {

// The effect floats a little in front of the holder's feet.
constexpr glm::vec3 kEffectOffset{0.0f, 0.0f, 0.45f};
constexpr double kFirstPassDelay = 0.1;
constexpr double kPassInterval = 2.0;

bool inList(const std::vector<Ref<GameObject>>& list, const GameObject& o) {
    return std::any_of(list.begin(), list.end(),
                       [&o](const Ref<GameObject>& entry) { return entry.get() == &o; });
}

}  // namespace

void Aura::start() {
    legionnaire = ownUnit();
    startRoutine("InitAura", InitAura());
}

Routine Aura::InitAura() {
    co_await waitSeconds(kFirstPassDelay);
    BaseBehaviour* holder = legionnaire.get();
    if (!holder)
        co_return;
    GameObject& self = holder->gameObject();
    // Only the first aura of a unit to get here shows its effect; its flag sits on the unit.
    if (!holder->auraInitiated && castEffect) {
        holder->auraInitiated = true;
        if (GameObject* effect = showEffect(castEffect, self.transform().position() + kEffectOffset,
                                            glm::quat(1, 0, 0, 0), 0, &self)) {
            effect->setName("Aura");
            spellEffect = effect;
        }
    }
    if (isLegionnaire(self.tag()))
        startRoutine("ApplyLegionnaireAura", ApplyLegionnaireAura());
    else if (isMinion(self.tag()))
        startRoutine("ApplyMinionAura", ApplyMinionAura());
}

Routine Aura::ApplyLegionnaireAura() {
    return passes(kLegionnaireTag);
}

Routine Aura::ApplyMinionAura() {
    return passes(kMinionTag);
}

Routine Aura::passes(std::string_view side) {
    for (;;) {
        BaseBehaviour* holder = legionnaire.get();
        if (!holder)
            co_return;
        GameObject& self = holder->gameObject();
        if (!self.compareTag(side)) {
            // Mind control has retagged the holder: its aura now serves its new side, and the
            // units of the side it left keep nothing from it.
            for (Given& g : given_)
                takeBackFrom(g);
            given_.clear();
            if (isLegionnaire(self.tag()))
                startRoutine("ApplyLegionnaireAura", ApplyLegionnaireAura());
            else if (isMinion(self.tag()))
                startRoutine("ApplyMinionAura", ApplyMinionAura());
            co_return;
        }
        const bool minionSide = isMinion(side);
        if (minionSide && hidesEffectOnMinions())
            if (GameObject* effect = spellEffect.get())
                engine().destroy(*effect);
        const std::vector<Ref<GameObject>>& allies =
            minionSide ? holder->minionsWithinRange : holder->legionnairesWithinRange;
        dropLeavers(allies, *holder);
        if (!flag(holder->myBuffs))
            give(*holder);
        for (const Ref<GameObject>& entry : allies) {
            BaseBehaviour* target = unitOf(entry);
            if (!target)
                continue;
            unit = target;
            if (flag(target->myBuffs))
                continue;
            give(*target);
        }
        co_await wait(clock(), kPassInterval);
    }
}

void Aura::give(BaseBehaviour& target) {
    const float bonus = bonusFor(target);
    add(target, bonus);
    flag(target.myBuffs) = true;
    given_.push_back({Ref<BaseBehaviour>(target), bonus});
}

void Aura::takeBackFrom(Given& g) {
    if (BaseBehaviour* target = g.unit.get()) {
        takeBack(*target, g.bonus);
        flag(target->myBuffs) = false;
    }
}

void Aura::dropLeavers(const std::vector<Ref<GameObject>>& list, const BaseBehaviour& holder) {
    std::erase_if(given_, [&](Given& g) {
        BaseBehaviour* target = g.unit.get();
        if (!target)
            return true;
        if (target == &holder || inList(list, target->gameObject()))
            return false;
        takeBackFrom(g);
        return true;
    });
}

void Aura::onDestroy() {
    // Removal ends every bonus this aura gave, the holder's own included, and only those: a
    // unit that another holder of the kind buffs keeps its bonus.
    for (Given& g : given_)
        takeBackFrom(g);
    given_.clear();
    if (GameObject* effect = spellEffect.get())
        engine().destroy(*effect);
}

}  // namespace kw
