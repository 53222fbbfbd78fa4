// An engine with the navigation system and helpers to lay out ground, agents and obstacles.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_components.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_world.h"

namespace kw::test {

inline float distanceXZ(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Owns the engine and a world added to it; the world goes first, as in the game.
class NavScene {
public:
    explicit NavScene(NavSettings settings = {}) {
        registerNavComponents(engine.types());
        world = std::make_unique<NavWorld>(engine, settings);
        engine.addSystem(*world);
    }
    ~NavScene() {
        if (world)
            engine.removeSystem(*world);
    }

    // A walkable rectangle centred at `center` (flat when size.y is 0).
    GameObject& ground(glm::vec3 center, glm::vec3 size, bool walkable = true) {
        GameObject& o = engine.createObject(walkable ? "Ground" : "Wall");
        o.transform().setPosition(center);
        NavSurface& s = o.addComponent<NavSurface>();
        s.size = size;
        s.walkable = walkable;
        return o;
    }

    NavAgent& agent(glm::vec3 at, float speed = 6.0f, float radius = 0.5f,
                    const std::string& name = "Agent") {
        GameObject& o = engine.createObject(name);
        o.transform().setPosition(at);
        NavAgent& a = o.addComponent<NavAgent>();
        a.speed = speed;
        a.radius = radius;
        a.acceleration = 20.0f;
        return a;
    }

    // A cylinder obstacle, disabled until the test switches it on.
    NavObstacle& obstacle(glm::vec3 at, float radius, bool enabled = false) {
        GameObject& o = engine.createObject("Obstacle");
        o.transform().setPosition(at);
        NavObstacle& ob = o.addComponent<NavObstacle>();
        ob.radius = radius;
        ob.setEnabled(enabled);
        return ob;
    }

    void build() { ASSERT_TRUE(world->rebuild()) << world->buildInfo().error; }

    Engine engine;
    std::unique_ptr<NavWorld> world;
};

// A straight lane along z, 12 wide and 120 long, centred on the origin.
inline void layLane(NavScene& s) {
    s.ground({0, 0, 0}, {12, 0, 120});
}

}  // namespace kw::test
