// Walking to a mine spot and the ore ticks.
#include "match/worker_behaviour.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "match/resource_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/ui/world_text.h"

namespace kw {

void WorkerBehaviour::describe(TypeBuilder<WorkerBehaviour>& t) {
    t.field("handler", &WorkerBehaviour::handler)
        .field("agent", &WorkerBehaviour::agent)
        .field("mineral", &WorkerBehaviour::mineral)
        .field("workerspawner", &WorkerBehaviour::workerspawner)
        .field("animation", &WorkerBehaviour::animation)
        .field("timeBetweenMineralTicks", &WorkerBehaviour::timeBetweenMineralTicks)
        .field("childNumber", &WorkerBehaviour::childNumber)
        .field("noMineral", &WorkerBehaviour::noMineral)
        .field("woodIncome", &WorkerBehaviour::woodIncome)
        .field("timeToNextTick", &WorkerBehaviour::timeToNextTick)
        .field("mineralText", &WorkerBehaviour::mineralText)
        .routine("Walking", &WorkerBehaviour::Walking)
        .routine("Working", &WorkerBehaviour::Working);
}

namespace {

// Vector equality for positions: the crowd puts an arrived agent exactly on its path's end, and
// the worker's position passes through its spot's transform, which may round it by a few ulps.
bool samePosition(glm::vec3 a, glm::vec3 b) {
    glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-6f;
}

}  // namespace

void WorkerBehaviour::start() {
    timeToNextTick = timeBetweenMineralTicks;
    animation = gameObject().getComponent<Animator>();
    agent = gameObject().getComponent<NavAgent>();
    Engine& e = engine();
    workerspawner = e.find("WorkerSpawner");
    GameObject* panel = e.find("ResourcePanel");
    handler = panel ? panel->getComponent<ResourceHandler>() : nullptr;

    noMineral = true;
    childNumber = 0;
    if (workerspawner) {
        for (; childNumber < workerspawner->childCount(); ++childNumber) {
            GameObject* spot = workerspawner->child(childNumber);
            if (spot->childCount() == 0) {
                mineral = spot;
                noMineral = false;
                transform().setParent(&spot->transform());
                break;
            }
        }
    }
    if (noMineral) {
        // More workers than mine spots is a scene fault; this one stays where it was made.
        log::warning("{}: no free mine spot under WorkerSpawner", gameObject().path());
        return;
    }
    if (animation)
        animation->setBool("walk", true);
    NavAgent* walker = agent.get();
    if (!walker || !walker->setDestination(mineral->transform().position()) || !walker->hasPath()) {
        // A worker that cannot walk to its spot would never bring ore: it is put there.
        log::warning("{}: no path to {}; the worker is put on its spot", gameObject().path(),
                     mineral->path());
        standOnSpot();
    }
    startRoutine("Walking", Walking());
}

void WorkerBehaviour::standOnSpot() {
    if (NavAgent* walker = agent.get())
        walker->setEnabled(false);
    transform().setLocalPosition(glm::vec3(0.0f));
}

Routine WorkerBehaviour::Walking() {
    for (;;) {
        const NavAgent* walker = agent.get();
        const bool walking = walker && walker->isActiveAndEnabled();
        if (!walking || samePosition(transform().position(), walker->destination())) {
            standOnSpot();
            if (animation)
                animation->setBool("fightning", true);
            startRoutine("Working", Working());
            co_await nextFrame();
            co_return;
        }
        co_await nextFrame();
    }
}

void WorkerBehaviour::tick() {
    woodIncome = handler ? handler->WoodIncome() : 0;
    if (handler)
        handler->AddWood(woodIncome);
    if (mineralText) {
        GameObject* parent = engine().find("RandomStuff");
        GameObject& label = engine().instantiate(*mineralText, transform().position(),
                                                 glm::quat(1, 0, 0, 0), parent);
        if (WorldText* text = label.getComponentInChildren<WorldText>(true)) {
            text->color = {0.5f, 0.5f, 0.5f, 1.0f};
            text->text = fmt::format("+{}", woodIncome);
        }
    }
    // A period below one second would tick without ever waiting; one second is the least.
    timeToNextTick = std::max(1, timeBetweenMineralTicks);
}

Routine WorkerBehaviour::Working() {
    tick();
    for (;;) {
        if (timeToNextTick <= 0) {
            tick();
            continue;
        }
        timeToNextTick -= 1;
        co_await waitSeconds(1);
    }
}

}  // namespace kw
