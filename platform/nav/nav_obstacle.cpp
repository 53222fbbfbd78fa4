// The obstacle's fields; the world puts it into the mesh and takes it out.
#include "platform/nav/nav_obstacle.h"

#include "platform/core/engine.h"
#include "platform/nav/nav_world.h"

namespace kw {

// Publishes the obstacle's settings by name and passes enabling, disabling and destruction on to
// the navigation world.
void NavObstacle::describe(TypeBuilder<NavObstacle>& t) {
    t.field("shape", &NavObstacle::shape)
        .field("center", &NavObstacle::center)
        .field("radius", &NavObstacle::radius)
        .field("height", &NavObstacle::height)
        .field("size", &NavObstacle::size)
        .field("carve", &NavObstacle::carve)
        .operation("isApplied", &NavObstacle::isApplied);
}

void NavObstacle::onEnable() {
    // The world pointer survives disabling, so enabling again returns to the same world without a
    // lookup.
    NavWorld* world = state_.world ? state_.world : engine().system<NavWorld>();
    if (world)
        world->attach(*this);
}

void NavObstacle::onDisable() {
    if (state_.world)
        state_.world->detach(*this);
}

NavObstacle::~NavObstacle() {
    // Uses forget because detach merely queues the pointer for later, when the object would be
    // gone.
    if (state_.world)
        state_.world->forget(*this);
}

}  // namespace kw
