// The necromancer's choice of corpse, its cast loop and its pause after each raise.
#include "abilities/necromancy.h"

#include <algorithm>

#include "abilities/spell_casting.h"
#include "match/game_flow_script.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

namespace {

// A raised unit lives this long, fighting or not.
constexpr double kRaisedLifetime = 15.0;

}  // namespace

void Necromancy::describe(TypeBuilder<Necromancy>& t) {
    using N = Necromancy;
    describeAbility(t);
    t.field("myBaseBehaviour", &N::myBaseBehaviour)
        .field("portalPosition", &N::portalPosition)
        .field("AlreadySummoned", &N::AlreadySummoned)
        .field("gameFlow", &N::gameFlow)
        .field("summonObject", &N::summonObject)
        .field("cooldown", &N::cooldown)
        .field("castTime", &N::castTime)
        .field("amount", &N::amount)
        .routine("SummonSomething", &N::SummonSomething)
        .routine("StandStillAfterCasting", &N::StandStillAfterCasting);
}

// Can run again on the same component: old routines stop first, so two cast loops never run side
// by side, and the list of raised corpses starts empty. The loop is launched last, once the fields
// it reads are set.
void Necromancy::start() {
    stopAllRoutines();
    myBaseBehaviour = gameObject().getComponent<BaseBehaviour>();
    portalPosition = spell::portalPosition(engine());
    AlreadySummoned.clear();
    GameObject* flow = engine().find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    startRoutine("SummonSomething", SummonSomething());
}

// The list holds corpses, not raised units, which keep their own removal timer. The caster gets
// its walking back only if this ability took it away, so a shouldWalk cleared elsewhere is left
// alone.
void Necromancy::onDestroy() {
    for (const Ref<GameObject>& corpse : AlreadySummoned)
        if (GameObject* o = corpse.get())
            engine().destroy(*o);
    AlreadySummoned.clear();
    if (BaseBehaviour* caster = myBaseBehaviour.get(); caster && standing_)
        caster->shouldWalk = true;
}

// Walks the list in order and returns the first corpse that passes, changing nothing; the caller
// does the marking. The name test rules out fallen summons, since summonUnit gives each copy the
// template's name.
GameObject* Necromancy::nextCorpse() const {
    const GameFlowScript* flow = gameFlow.get();
    const GameObject* original = summonObject.get();
    // Without a template nothing can be raised.
    if (!flow || !original)
        return nullptr;
    const GameObject* self = &gameObject();
    for (const Ref<GameObject>& entry : flow->DeadLegionnaires) {
        GameObject* corpse = entry.get();
        // A corpse being removed (a fallen subject of mind control) is gone already.
        if (!corpse || corpse->isPendingDestroy() || corpse == self ||
            corpse->name() == original->name())
            continue;
        if (std::find(AlreadySummoned.begin(), AlreadySummoned.end(), entry) !=
            AlreadySummoned.end())
            continue;
        const BaseBehaviour* unit = corpse->getComponent<BaseBehaviour>();
        // The count lives on the corpse's own unit, so all necromancers share it. With `amount` 3,
        // counts 0, 1 and 2 pass; after the third raise the corpse is refused.
        if (unit && unit->amountOfRessurects < amount)
            return corpse;
    }
    return nullptr;
}

Routine Necromancy::SummonSomething() {
    for (;;) {
        BaseBehaviour* caster = myBaseBehaviour.get();
        if (!caster || !caster->closestMinion) {
            co_await waitSeconds(1);
            continue;
        }
        GameObject* corpse = nextCorpse();
        if (!corpse) {
            co_await waitSeconds(1);
            continue;
        }
        // nextCorpse returns only corpses with a BaseBehaviour, so this needs no null check. Both
        // marks are made before the next wait, so no other necromancer's pass can choose by an
        // outdated count.
        corpse->getComponent<BaseBehaviour>()->amountOfRessurects += 1;
        AlreadySummoned.emplace_back(*corpse);
        startRoutine("StandStillAfterCasting", StandStillAfterCasting());
        caster->time = caster->attackSpeed;
        castAnimation("spell1");
        // A corpse at (10, 0, 20) gives a summon at (10, 0, 15), turned towards the portal.
        const glm::vec3 at = corpse->transform().position() + glm::vec3(0.0f, 0.0f, -5.0f);
        GameObject& raised =
            spell::summonUnit(engine(), *summonObject, at, portalPosition, gameObject());
        engine().destroy(raised, kRaisedLifetime);
        // Casts are `cooldown` + 1 seconds apart at the least: 11 s for a cooldown of 10, and
        // still 1 s for 0.
        co_await waitSeconds(cooldown);
        co_await waitSeconds(1);
    }
}

// Runs beside the cast loop, so `castTime` is not added to the cooldown. The caster is looked up
// again after the wait because it may be gone by then.
Routine Necromancy::StandStillAfterCasting() {
    if (BaseBehaviour* caster = myBaseBehaviour.get()) {
        caster->shouldWalk = false;
        standing_ = true;
    }
    co_await waitSeconds(castTime);
    if (BaseBehaviour* caster = myBaseBehaviour.get())
        caster->shouldWalk = true;
    standing_ = false;
}

}  // namespace kw
