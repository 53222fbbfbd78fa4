// Colliders: creation order, joining and leaving the world, and world shapes from transforms.
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"

namespace kw {

namespace {
// Creation order across every engine of the process; the engine runs on one thread.
uint64_t nextColliderOrder = 0;
}  // namespace

// The pre-increment hands out 1 first. The physics world sorts by this number and never compares
// pointers.
Collider::Collider() : order_(++nextColliderOrder) {}

// remove() works from the data stored in the proxy, so it needs no call to shapeFields(), whose
// derived override is already gone here.
Collider::~Collider() {
    // An engine tearing down frees objects without disabling them first.
    if (world_)
        world_->remove(*this);
}

// If the engine has no physics world yet, the collider stays unlinked until adoptExisting() takes
// it in.
void Collider::onEnable() {
    if (!world_)
        if (PhysicsWorld* world = engine().system<PhysicsWorld>())
            world->add(*this);
}

void Collider::onDisable() {
    if (world_)
        world_->remove(*this);
}

void Collider::shapeChanged() {
    if (world_)
        world_->structureChanged_ = true;
}

WorldShape Collider::worldShape() const {
    return worldShape(transform().localToWorld());
}

WorldShape Collider::worldShape(const glm::mat4& m) const {
    ColliderShapeFields f = shapeFields();
    glm::vec3 scale, axis[3];
    for (int i = 0; i < 3; ++i) {
        // A column's length is the scale and its direction the world axis, so a mirroring scale
        // gives a flipped axis, not a negative scale. A column of almost no length falls back to
        // the unit axis to avoid dividing by zero.
        glm::vec3 column(m[i]);
        scale[i] = glm::length(column);
        glm::vec3 unit(0.0f);
        unit[i] = 1.0f;
        axis[i] = scale[i] > 1e-12f ? column / scale[i] : unit;
    }
    glm::vec3 origin(m * glm::vec4(f.center, 1.0f));
    switch (f.kind) {
        case CollisionShapeKind::Sphere:
            return WorldShape::sphere(origin,
                                      std::abs(f.radius) * std::max({scale.x, scale.y, scale.z}));
        case CollisionShapeKind::Box:
            return WorldShape::box(origin, glm::abs(f.size) * 0.5f * scale,
                                   glm::mat3(axis[0], axis[1], axis[2]));
        case CollisionShapeKind::Capsule: {
            // With radius 0.5, height 2, direction Y and scale (1, 3, 2), the radius becomes 0.5 *
            // 2 = 1 and half becomes 2 * 3 / 2 - 1 = 2, so the capsule is 6 long with its caps.
            int k = static_cast<int>(f.direction);
            float radius = std::abs(f.radius) * std::max(scale[(k + 1) % 3], scale[(k + 2) % 3]);
            float half = std::max(0.0f, std::abs(f.height) * scale[k] * 0.5f - radius);
            return WorldShape::capsule(origin - axis[k] * half, origin + axis[k] * half, radius);
        }
    }
    return {};
}

void registerPhysicsComponents(TypeRegistry& types) {
    types.add<SphereCollider>("SphereCollider");
    types.add<BoxCollider>("BoxCollider");
    types.add<CapsuleCollider>("CapsuleCollider");
}

}  // namespace kw
