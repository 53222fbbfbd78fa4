// A waypoint trigger: a line across the lane that sends each minion crossing it on to the next
// waypoint.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component_type.h"

namespace kw {

class Collider;

// On each trigger object under "WayPoints"; the children of "WayPoints" are the waypoints, in
// order. A minion keeps its own x from one waypoint to the next and spreads out by a random
// whole offset only at the last one, in front of the King. Each trigger handles each minion once.
class WayPoints : public Component {
public:
    std::vector<glm::vec3> wayPoints;
    std::vector<Ref<Collider>> alreadyTriggered;
    Ref<GameObject> wayPointsObject;
    int wayPointNumber = 0;
    int randomInt = 0;

    static void describe(TypeBuilder<WayPoints>& t);

    void start() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace kw
