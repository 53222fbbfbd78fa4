// An engine with a physics world and helpers that place colliders, shared by the physics tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"

namespace kw::test {

// Names of the objects the colliders belong to, in the order given.
inline std::vector<std::string> names(const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found)
        out.push_back(c->gameObject().name());
    return out;
}

// Gives each test a fresh engine and world. The helpers set the collider's fields after adding it,
// so the world must pick up a size that differs from the default.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        // The component types are registered before the world joins and before a helper adds a
        // collider.
        registerPhysicsComponents(engine.types());
        engine.addSystem(world);
    }

    SphereCollider& ball(const std::string& name, glm::vec3 at, float radius = 0.5f,
                         GameObject* parent = nullptr) {
        GameObject& o = engine.createObject(name, parent);
        o.transform().setPosition(at);
        auto& c = o.addComponent<SphereCollider>();
        c.radius = radius;
        return c;
    }
    // In glm the first number of a quaternion is w, so the default means no turn.
    BoxCollider& crate(const std::string& name, glm::vec3 at, glm::vec3 size,
                       glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        GameObject& o = engine.createObject(name);
        o.transform().setPositionAndRotation(at, rotation);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        return c;
    }

    std::vector<std::string> inSphere(glm::vec3 center, float radius, uint32_t mask = kAllLayers) {
        // Overwrites the shared found, so a test can look at the colliders themselves after the
        // call, but only until the next query.
        world.overlapSphere(center, radius, found, mask);
        return names(found);
    }

    Engine engine;
    // Built from engine, so it must be declared after it; members are destroyed in reverse, which
    // makes the world go first.
    PhysicsWorld world{engine};
    std::vector<Collider*> found;
};

using Names = std::vector<std::string>;

}  // namespace kw::test
