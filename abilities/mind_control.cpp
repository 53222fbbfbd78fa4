// Mind control's cast loop, the takeover of a minion and the end of its subjects.
#include "abilities/mind_control.h"

#include "common/unit_roles.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "units/base_behaviour.h"

namespace kw {

void MindControl::describe(TypeBuilder<MindControl>& t) {
    using M = MindControl;
    describeAbility(t);
    t.field("legionnaire", &M::legionnaire)
        .field("resourceHandler", &M::resourceHandler)
        .field("gameFlow", &M::gameFlow)
        .field("cooldown", &M::cooldown)
        .field("hpXIncrease", &M::hpXIncrease)
        .field("damageXIncrease", &M::damageXIncrease)
        .field("sizeXIncrease", &M::sizeXIncrease)
        .field("mySubjects", &M::mySubjects)
        .operation("KillThem", &M::KillThem)
        .routine("ControlMind", &M::ControlMind);
}

void MindControl::start() {
    stopAllRoutines();
    Engine& e = engine();
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    GameObject* panel = e.find("ResourcePanel");
    resourceHandler = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    GameObject* flow = e.find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    mySubjects = {};
    startRoutine("ControlMind", ControlMind());
}

Routine MindControl::ControlMind() {
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        GameObject* minion = caster ? caster->closestMinion.get() : nullptr;
        if (!minion) {
            co_await waitSeconds(1);
            continue;
        }
        if (!TakeOver(*minion)) {
            co_await waitSeconds(2);
            continue;
        }
        co_await waitSeconds(cooldown);
    }
}

bool MindControl::TakeOver(GameObject& minion) {
    BaseBehaviour* unit = minion.getComponent<BaseBehaviour>();
    // Only a minion of the wave can be taken: a unit already on the player's side (a subject
    // of another controller, the King) is not a minion any more.
    if (!unit || !minion.compareTag(kMinionTag) || unit->boss || unit->mindcontrolled ||
        unit->alreadyDiedOnce)
        return false;
    // The whole takeover happens in this one step: no other routine sees a half-converted
    // unit.
    unit->mindcontrolled = true;
    minion.setTag(std::string(kLegionnaireTag));
    unit->StopTagRoutines();
    unit->TagRoutines();
    ResourceHandler* ledger = resourceHandler.get();
    if (ledger) {
        ledger->AddGold(unit->price);
        ledger->UpdateMinionsLeft(-1);
    }
    minion.transform().setParent(gameObject().transform().parent());
    minion.transform().setLocalScale(minion.transform().localScale() * sizeXIncrease);
    unit->maxHitPoint *= hpXIncrease;
    unit->hitpoint = unit->maxHitPoint;
    unit->baseDamage *= damageXIncrease;
    mySubjects.emplace_back(minion);
    GameFlowScript* flow = gameFlow.get();
    if (flow)
        flow->mindcontrolledUnits.emplace_back(minion);
    if (ledger && ledger->MinionsLeft() <= 0 && flow) {
        // Taking the last minion ends the wave as its death would have.
        flow->DeadLegionnaires.clear();
        flow->legionniareAggro = false;
        flow->StartWaitForOpponent();
    }
    return true;
}

void MindControl::KillThem() {
    for (const Ref<GameObject>& subject : mySubjects)
        if (GameObject* o = subject.get()) {
            engine().destroy(*o);
            log::info("We just killed our subject!!");
        }
    mySubjects.clear();
    if (GameFlowScript* flow = gameFlow.get())
        flow->legionniareAggro = false;
}

}  // namespace kw
