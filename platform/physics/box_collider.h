// A box-shaped collision body: a local centre and the full size along the object's own axes.
#pragma once

#include "platform/physics/collider.h"

namespace kw {

class BoxCollider final : public Collider {
public:
    glm::vec3 size{1.0f};

    static void describe(TypeBuilder<BoxCollider>& t) {
        t.field("center", &BoxCollider::center)
            .field("size", &BoxCollider::size)
            .field("isTrigger", &BoxCollider::isTrigger)
            .field("layer", &BoxCollider::layer);
    }

    ColliderShapeFields shapeFields() const override {
        ColliderShapeFields f;
        f.kind = CollisionShapeKind::Box;
        f.center = center;
        f.size = size;
        return f;
    }
};

}  // namespace kw
