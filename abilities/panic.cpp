// The panic key's run home and the unit's clean exit from the match.
#include "abilities/panic.h"

#include <glm/geometric.hpp>

#include "common/unit_roles.h"
#include "match/click_handler.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input_state.h"
#include "platform/nav/nav_agent.h"
#include "units/base_behaviour.h"

namespace kw {

namespace {

constexpr std::string_view kPanicKey = "P";
// Arrived: the agent puts the object exactly on its destination, so nothing looser is needed.
constexpr float kArrivedSquared = 1e-10f;

}  // namespace

void Panic::describe(TypeBuilder<Panic>& t) {
    t.field("agent", &Panic::agent).field("home", &Panic::home).routine("Walking", &Panic::Walking);
}

bool Panic::homeUsable() {
    GameObject* to = home.get();
    // Becoming a child of itself or of its own child would cut the object out of the scene.
    bool inside = false;
    for (GameObject* at = to; at && !inside; at = at->parent())
        inside = at == &gameObject();
    if (to && !inside)
        return true;
    if (!warned_)
        log::warning("{}: Panic has {} and does nothing", gameObject().path(),
                     to ? "a home inside its own object" : "no home");
    warned_ = true;
    return false;
}

bool Panic::alive() const {
    const BaseBehaviour* unit = gameObject().getComponent<BaseBehaviour>();
    return !unit || !unit->alreadyDiedOnce;
}

void Panic::start() {
    agent = gameObject().getComponent<NavAgent>();
    if (homeUsable())
        transform().setParent(&home->transform());
}

void Panic::update() {
    if (!engine().input().keyHeld(kPanicKey) || !alive() || !homeUsable()) {
        resumeOwnWalk();
        return;
    }
    // The unit's own walk re-aims its agent several times a second (a minion at its next
    // waypoint): while the key is held the run home has the agent to itself.
    if (BaseBehaviour* unit = gameObject().getComponent<BaseBehaviour>(); unit && !holdsWalk_) {
        unit->stopRoutine("walking");
        holdsWalk_ = true;
    }
    if (Animator* animator = gameObject().getComponent<Animator>())
        animator->setBool("run", true);
    NavAgent* legs = agent.get();
    if (!legs)
        return;
    if (legs->setDestination(home->transform().position())) {
        runTo_ = legs->destination();
        running_ = true;
    }
    if (!engine().scheduler().isRunning(walking_))
        walking_ = startRoutine("Walking", Walking());
}

void Panic::resumeOwnWalk() {
    if (!holdsWalk_)
        return;
    holdsWalk_ = false;
    BaseBehaviour* unit = gameObject().getComponent<BaseBehaviour>();
    if (unit && alive() && !gameObject().isPendingDestroy())
        unit->startRoutine("walking");
}

void Panic::onDestroy() {
    resumeOwnWalk();
}

Routine Panic::Walking() {
    for (;;) {
        NavAgent* legs = agent.get();
        if (!legs || !alive())
            co_return;
        // Only the run home ends here: a unit whose own walk has since sent its agent elsewhere
        // (the key let go) is not removed for arriving there.
        const glm::vec3 offset = transform().position() - legs->destination();
        const glm::vec3 aside = legs->destination() - runTo_;
        if (running_ && glm::dot(offset, offset) < kArrivedSquared &&
            glm::dot(aside, aside) < kArrivedSquared) {
            leaveTheMatch();
            co_return;
        }
        co_await WaitNextFrame{};
    }
}

void Panic::leaveTheMatch() {
    GameObject& self = gameObject();
    if (BaseBehaviour* unit = self.getComponent<BaseBehaviour>()) {
        if (ClickHandler* panel = unit->click.get())
            panel->StopDeadTooltip(*unit);
        // A minion that leaves without dying must still leave the count, or its wave could
        // never end; the last one to go ends the wave as the last death would.
        ResourceHandler* ledger = unit->bank.get();
        GameFlowScript* flow = unit->gameFlowScript.get();
        if (self.compareTag(kMinionTag) && ledger) {
            ledger->UpdateMinionsLeft(-1);
            if (ledger->MinionsLeft() <= 0 && flow) {
                flow->DeadLegionnaires.clear();
                flow->legionniareAggro = false;
                flow->StartWaitForOpponent();
            }
        }
    }
    engine().destroy(self);
}

}  // namespace kw
