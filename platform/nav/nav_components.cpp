// Registers the navigation component classes.
#include "platform/nav/nav_components.h"

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_surface.h"

namespace kw {

// Adds the three navigation component types to the registry, each under a string equal to its
// class name.
void registerNavComponents(TypeRegistry& registry) {
    registry.add<NavSurface>("NavSurface");
    registry.add<NavAgent>("NavAgent");
    registry.add<NavObstacle>("NavObstacle");
}

}  // namespace kw
