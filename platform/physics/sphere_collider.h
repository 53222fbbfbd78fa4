// A ball-shaped collision body around a local centre.
#pragma once

#include "platform/physics/collider.h"

namespace kw {

// Exposes a centre, radius, trigger flag and layer as named fields, and reports the first two as a
// sphere through shapeFields.
class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

    static void describe(TypeBuilder<SphereCollider>& t) {
        t.field("center", &SphereCollider::center)
            .field("radius", &SphereCollider::radius)
            .field("isTrigger", &SphereCollider::isTrigger)
            .field("layer", &SphereCollider::layer);
    }

    // Built afresh on each call, so a changed radius or center appears in the next result.
    ColliderShapeFields shapeFields() const override {
        ColliderShapeFields f;
        f.kind = CollisionShapeKind::Sphere;
        f.center = center;
        f.radius = radius;
        return f;
    }
};

}  // namespace kw
