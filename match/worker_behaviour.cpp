// Walking to a mine spot and the ore ticks.
#include "match/worker_behaviour.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "match/resource_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/world_text.h"

namespace kw {

void WorkerBehaviour::describe(TypeBuilder<WorkerBehaviour>& t) {
    t.field("handler", &WorkerBehaviour::handler)
        .field("destination", &WorkerBehaviour::destination)
        .field("speed", &WorkerBehaviour::speed)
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

// The engine's vector equality: equal within a very small tolerance.
bool samePosition(glm::vec3 a, glm::vec3 b) {
    glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace

void WorkerBehaviour::start() {
    timeToNextTick = timeBetweenMineralTicks;
    animation = gameObject().getComponent<Animator>();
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
    destination = mineral->transform().position();
    startRoutine("Walking", Walking());
}

Routine WorkerBehaviour::Walking() {
    for (;;) {
        glm::vec3 here = transform().position();
        if (samePosition(here, destination)) {
            if (animation)
                animation->setBool("fightning", true);
            startRoutine("Working", Working());
            co_await nextFrame();
            co_return;
        }
        glm::vec3 toGo = destination - here;
        float step = speed * deltaTime();
        float distance = glm::length(toGo);
        if (distance <= step)
            transform().setLocalPosition(glm::vec3(0.0f));  // exactly on the spot, its child
        else
            transform().setPosition(here + toGo / distance * step);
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
