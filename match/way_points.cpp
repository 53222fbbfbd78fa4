// Minions advancing from waypoint to waypoint.
#include "match/way_points.h"

#include <algorithm>

#include "common/unit_roles.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "units/base_behaviour.h"

namespace kw {

// Sends a minion that enters the trigger towards its next waypoint. start copies the waypoint
// positions; onTriggerEnter raises the counter kept on the minion and derives nextWayPoint from
// it. The wayPointNumber and randomInt of the trigger merely hold the values of the latest
// crossing.
void WayPoints::describe(TypeBuilder<WayPoints>& t) {
    t.field("wayPoints", &WayPoints::wayPoints)
        .field("alreadyTriggered", &WayPoints::alreadyTriggered)
        .field("wayPointsObject", &WayPoints::wayPointsObject)
        .field("wayPointNumber", &WayPoints::wayPointNumber)
        .field("randomInt", &WayPoints::randomInt);
}

void WayPoints::start() {
    wayPointsObject = engine().find("WayPoints");
    wayPoints.clear();
    alreadyTriggered.clear();
    if (GameObject* points = wayPointsObject.get())
        for (int i = 0; i < points->childCount(); ++i)
            wayPoints.push_back(points->child(i)->transform().position());
}

void WayPoints::onTriggerEnter(Collider& other) {
    GameObject& body = other.gameObject();
    if (!body.compareTag(kMinionTag))
        return;
    const Ref<Collider> ref(other);
    // A second entry by the same collider would raise the counter again and make the minion skip a
    // waypoint.
    if (std::find(alreadyTriggered.begin(), alreadyTriggered.end(), ref) != alreadyTriggered.end())
        return;
    BaseBehaviour* minion = body.getComponent<BaseBehaviour>();
    if (!minion)
        return;
    // Destroyed minions read as empty: drop them so the list does not grow over a match.
    alreadyTriggered.erase(
        std::remove(alreadyTriggered.begin(), alreadyTriggered.end(), Ref<Collider>()),
        alreadyTriggered.end());
    minion->wayPointNumber += 1;
    wayPointNumber = minion->wayPointNumber;
    const int count = static_cast<int>(wayPoints.size());
    // A minion sent past the last waypoint has nowhere further to go.
    if (wayPointNumber < count) {
        float x = body.transform().position().x;
        // True for the last waypoint: with four waypoints, a counter going from 2 to 3 meets 4 ==
        // 3 + 1, and x is then taken from that waypoint plus the random offset.
        if (count == wayPointNumber + 1) {
            randomInt = engine().random().range(-15, 15);
            x = wayPoints.back().x + static_cast<float>(randomInt);
        }
        const glm::vec3& point = wayPoints[static_cast<size_t>(wayPointNumber)];
        minion->nextWayPoint = {x, point.y, point.z};
        // nextWayPoint is stored in either case, but a minion that has a closestLegionnaire keeps
        // its current destination.
        NavAgent* agent = minion->ownAgent.get();
        if (agent && agent->isActiveAndEnabled() && !minion->closestLegionnaire)
            agent->setDestination(minion->nextWayPoint);
    }
    // Recorded even past the last waypoint, so the counter still rises only once per trigger.
    alreadyTriggered.push_back(ref);
}

}  // namespace kw
