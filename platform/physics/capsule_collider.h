// A capsule-shaped collision body: a cylinder with half-ball ends along one local axis. `height`
// runs from end to end, caps included; a height below twice the radius makes a ball.
#pragma once

#include "platform/physics/collider.h"

namespace kw {

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    Axis direction = Axis::Y;

    static void describe(TypeBuilder<CapsuleCollider>& t) {
        t.field("center", &CapsuleCollider::center)
            .field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction)
            .field("isTrigger", &CapsuleCollider::isTrigger)
            .field("layer", &CapsuleCollider::layer);
    }

    ColliderShapeFields shapeFields() const override {
        ColliderShapeFields f;
        f.kind = CollisionShapeKind::Capsule;
        f.center = center;
        f.radius = radius;
        f.height = height;
        f.direction = direction;
        return f;
    }
};

}  // namespace kw
