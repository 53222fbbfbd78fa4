// Base of the collision bodies: the fields every shape shares, the world shape built from the
// object's transform, and the link to the physics world that finds it.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/component_type.h"
#include "platform/physics/shapes.h"

namespace kw {

class PhysicsWorld;

enum class Axis : uint8_t { X, Y, Z };

template <>
struct EnumNames<Axis> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, Axis> names[] = {
        {"X", Axis::X},
        {"Y", Axis::Y},
        {"Z", Axis::Z},
    };
};

// The values of a collider that decide its world shape; the world keeps a copy of them to notice
// edits.
struct ColliderShapeFields {
    CollisionShapeKind kind = CollisionShapeKind::Sphere;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};  // boxes
    float radius = 0.0f;   // spheres and capsules
    float height = 0.0f;   // capsules: end to end, caps included
    Axis direction = Axis::Y;
    bool operator==(const ColliderShapeFields&) const = default;
};

// A collision body. It is found by queries while it is enabled on an active object and neither
// it, its object nor an ancestor is being destroyed. `center` is in the object's local space.
//
// Scale: the world shape follows the object's world matrix. A box takes the scale along each of
// its axes; a sphere's radius takes the largest of the three; a capsule's height takes the scale
// along its direction axis and its radius the larger of the other two. Shear from a rotated
// child under a non-uniformly scaled parent is ignored.
//
// Shape fields edited on a collider already in the world are seen from the world's next refresh
// (at the latest the next frame); call shapeChanged() to have the next query see them.
class Collider : public Component {
public:
    glm::vec3 center{0.0f};
    bool isTrigger = false;
    int layer = 0;  // 0 to 31 (taken modulo 32); queries take a mask of layers

    Collider();
    ~Collider() override;

    // Place in creation order (every collider the process constructs, copies included), the
    // order in which every query returns its results.
    uint64_t creationOrder() const { return order_; }
    uint32_t layerBit() const { return 1u << (static_cast<uint32_t>(layer) & 31u); }

    virtual ColliderShapeFields shapeFields() const = 0;
    // The shape in world space for the given local-to-world matrix.
    WorldShape worldShape(const glm::mat4& localToWorld) const;
    // The shape where the object is now.
    WorldShape worldShape() const;

    void shapeChanged();

    void onEnable() final;
    void onDisable() final;

private:
    friend class PhysicsWorld;
    uint64_t order_;
    PhysicsWorld* world_ = nullptr;
    uint32_t proxy_ = 0;
};

// Implemented by a component that also wants to know when a body leaves its object's trigger
// volume (the enter event is Component::onTriggerEnter).
class TriggerExitListener {
public:
    virtual ~TriggerExitListener() = default;
    virtual void onTriggerExit(Collider& other) = 0;
};

// Registers the collider classes under their names.
void registerPhysicsComponents(TypeRegistry& types);

}  // namespace kw
