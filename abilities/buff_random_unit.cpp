// The random-unit buffer's pass: rolls, the draw of a unit, and the buff it is given.
#include "abilities/buff_random_unit.h"

#include "abilities/spell_casting.h"
#include "match/game_flow_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "units/base_behaviour.h"

namespace kw {

void BuffRandomUnit::describe(TypeBuilder<BuffRandomUnit>& t) {
    using B = BuffRandomUnit;
    describeAbility(t);
    t.field("legionnaire", &B::legionnaire)
        .field("gc", &B::gc)
        .field("procChance", &B::procChance)
        .field("stats", &B::stats)
        .field("duration", &B::duration)
        .field("amount", &B::amount)
        .field("cooldown", &B::cooldown)
        .routine("BuffRandomFriendlyTarget", &B::BuffRandomFriendlyTarget);
}

void BuffRandomUnit::start() {
    stopAllRoutines();
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    GameObject* flow = engine().find("GameFlow");
    gc = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    startRoutine("BuffRandomFriendlyTarget");
}

bool BuffRandomUnit::carries(const BaseBehaviour& unit, const std::string& stat) {
    if (stat == "MovementSpeed")
        return unit.myBuffs.mSBuffActive;
    if (stat == "AttackSpeed")
        return unit.myBuffs.aSBuffActive;
    if (stat == "HealthReg")
        return unit.myBuffs.healthregbuff;
    return false;
}

Routine BuffRandomUnit::BuffRandomFriendlyTarget() {
    co_await waitUntil([this] {
        const GameFlowScript* flow = gc.get();
        return flow && flow->legionniareAggro;
    });
    Random& random = engine().random();
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        if (!caster)
            co_return;
        if (caster->froozen) {
            co_await waitRealSeconds(1);
            continue;
        }
        bool animated = false;
        for (size_t i = 0; i < stats.size(); ++i) {
            if (!(random.range(0.0f, 1.0f) < procChance))
                continue;
            if (i >= amount.size()) {
                // A stat without a strength is scene data gone wrong: nothing to hand out.
                log::warning("{}: BuffRandomUnit has no amount for {}", gameObject().path(),
                             stats[i]);
                continue;
            }
            if (!animated) {
                castAnimation("spell2");
                animated = true;
            }
            for (bool given = false; !given;) {
                caster = legionnaire.get();
                if (!caster)
                    co_return;
                const std::vector<Ref<GameObject>>& allies = caster->legionnairesWithinRange;
                const int n = static_cast<int>(allies.size());
                const int k = random.range(0, n + 1);
                BaseBehaviour* unit = caster;
                if (k < n) {
                    GameObject* ally = allies[static_cast<size_t>(k)].get();
                    unit = ally ? ally->getComponent<BaseBehaviour>() : nullptr;
                }
                // A unit copied this frame has not started yet, and its start stops every
                // routine on it: the buff would never be taken back. It is drawn again.
                if (unit && unit->hasStarted() && !carries(*unit, stats[i])) {
                    // The buff runs on the buffed unit's own record, so it ends on time and
                    // takes its change back even if this caster dies first (its routines go
                    // with it).
                    unit->startRoutine(unit->Buff(duration, amount[i], DamageType::Chaos, stats[i],
                                                  Ref<GameObject>(gameObject())));
                    given = true;
                }
                co_await waitRealSeconds(1);
            }
        }
        co_await waitRealSeconds(cooldown);
    }
}

}  // namespace kw
