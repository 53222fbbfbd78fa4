// The agent's fields and operations; the world does the work.
#include "platform/nav/nav_agent.h"

#include "platform/core/engine.h"
#include "platform/nav/nav_world.h"

namespace kw {

// Publishes the agent's tunable fields and its operations by name, and forwards the work to the
// navigation world held in state_.world. Enabling looks the world up and attaches the agent, which
// sets that pointer; detaching clears it again. A null pointer therefore means the agent is not
// enrolled, and the queries then answer zero or false.
void NavAgent::describe(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("avoidance", &NavAgent::avoidance)
        .operation("setDestination", &NavAgent::setDestination)
        .operation("hasPath", &NavAgent::hasPath)
        .operation("resetPath", &NavAgent::resetPath)
        .operation("destination", &NavAgent::destination)
        .operation("remainingDistance", &NavAgent::remainingDistance)
        .operation("velocity", &NavAgent::velocity)
        .operation("isOnNavMesh", &NavAgent::isOnNavMesh)
        .operation("setRadius", &NavAgent::setRadius);
}

void NavAgent::onEnable() {
    if (NavWorld* world = engine().system<NavWorld>())
        world->attach(*this);
}

void NavAgent::onDisable() {
    if (state_.world)
        state_.world->detach(*this);
}

NavAgent::~NavAgent() {
    // Detaching resets state_, so after onDisable this finds null and does nothing. If the agent
    // is still attached, the world has to drop its raw pointer before the memory goes.
    if (state_.world)
        state_.world->detach(*this);
}

bool NavAgent::setDestination(glm::vec3 target) {
    if (!state_.world || !isActiveAndEnabled())
        return false;
    return state_.world->plan(*this, target);
}

void NavAgent::resetPath() {
    if (state_.world)
        state_.world->resetPath(*this);
}

float NavAgent::remainingDistance() const {
    return state_.world ? state_.world->remainingDistance(*this) : 0.0f;
}

glm::vec3 NavAgent::velocity() const {
    return state_.world ? state_.world->velocity(*this) : glm::vec3(0.0f);
}

bool NavAgent::isOnNavMesh() const {
    return state_.world && state_.world->onMesh(*this);
}

}  // namespace kw
