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
            // Mind control has retagged the holder: its aura now serves its new side. Leaving
            // the old side is a removal there: the allies it had in range lose what it gave.
            endOnSide(side, *holder);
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
        forgetGone();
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

void Aura::forgetGone() {
    std::erase_if(given_, [](const Given& g) { return !g.unit; });
}

void Aura::endOnSide(std::string_view side, const BaseBehaviour& holder) {
    const std::vector<Ref<GameObject>>& list =
        isMinion(side) ? holder.minionsWithinRange : holder.legionnairesWithinRange;
    for (Given& g : given_) {
        BaseBehaviour* target = g.unit.get();
        if (target && (target == &holder || inList(list, target->gameObject())))
            takeBackFrom(g);
    }
    given_.clear();
}

void Aura::onDestroy() {
    // Removal takes back what this aura gave from the holder and from the allies in its
    // current list, and nothing else: an ally that walked out of range keeps its bonus, and a
    // unit that another holder of the kind buffed loses nothing.
    if (BaseBehaviour* holder = legionnaire.get())
        endOnSide(holder->gameObject().tag(), *holder);
    given_.clear();
    if (GameObject* effect = spellEffect.get())
        engine().destroy(*effect);
}

}  // namespace kw
