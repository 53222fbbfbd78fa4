// The heal's cast loop, and the target choice and heal rules both healers share.
#include "abilities/heal.h"

#include "common/unit_roles.h"

namespace kw {

namespace {

constexpr double kHealFirstPassDelay = 0.2;
constexpr double kFrozenWait = 1.5;
// Below this share a unit may be topped up to full, even though the heal does not fit.
constexpr float kLowShare = 0.25f;

float share(const BaseBehaviour& u) {
    return u.hitpoint / u.maxHitPoint;
}

}  // namespace

void Heal::describe(TypeBuilder<Heal>& t) {
    describeAbility(t);
    t.field("legionnaire", &Heal::legionnaire)
        .field("unit", &Heal::unit)
        .field("tarEffect", &Heal::tarEffect)
        .field("healAmount", &Heal::healAmount)
        .field("cooldown", &Heal::cooldown)
        .routine("HealTarget", &Heal::HealTarget);
}

void Heal::start() {
    legionnaire = ownUnit();
    startRoutine("HealTarget", HealTarget());
}

const std::vector<Ref<GameObject>>* Heal::alliesOf(const BaseBehaviour& caster) {
    // A minion's legionnairesWithinRange holds the legionnaires it fights: a minion healer
    // heals its fellow minions, never its enemies.
    const std::string& tag = caster.gameObject().tag();
    if (isLegionnaire(tag))
        return &caster.legionnairesWithinRange;
    if (isMinion(tag))
        return &caster.minionsWithinRange;
    return nullptr;
}

BaseBehaviour* Heal::chooseTarget(BaseBehaviour& caster, Ref<BaseBehaviour>& candidate) {
    BaseBehaviour* choice = &caster;
    const std::vector<Ref<GameObject>>* allies = alliesOf(caster);
    if (!allies)
        return choice;
    for (const Ref<GameObject>& entry : *allies) {
        BaseBehaviour* u = unitOf(entry);
        if (!u)
            continue;
        candidate = u;
        if (share(*u) < share(*choice) && choice->hitpoint > 0)
            choice = u;
    }
    return choice;
}

bool Heal::needsHeal(const BaseBehaviour& target, float amount) {
    return target.hitpoint < target.maxHitPoint &&
           (target.hitpoint + amount < target.maxHitPoint || share(target) < kLowShare) &&
           !target.alreadyDiedOnce;
}

void Heal::applyHeal(BaseBehaviour& target, float amount, GameObject& caster) {
    if (target.maxHitPoint > target.hitpoint + amount)
        target.OnDamage(DamageType::Chaos, -amount, &caster);
    else
        target.hitpoint = target.maxHitPoint;
}

Routine Heal::HealTarget() {
    co_await waitSeconds(kHealFirstPassDelay);
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        // A caster that has died heals no more, even before its death removes this component.
        if (!caster || caster->alreadyDiedOnce)
            co_return;
        if (caster->froozen) {
            co_await waitSeconds(kFrozenWait);
            continue;
        }
        BaseBehaviour* target = chooseTarget(*caster, unit);
        if (!needsHeal(*target, healAmount)) {
            co_await waitSeconds(kNoOneWait);
            continue;
        }
        applyHeal(*target, healAmount, caster->gameObject());
        randomCastAnimation();
        caster->time = kCastTime;
        tarEffect = showEffect(targetEffect, target->transform().position() + kEffectOffset,
                               glm::quat(1, 0, 0, 0), kEffectLifetime);
        co_await waitSeconds(cooldown);
    }
}

}  // namespace kw
