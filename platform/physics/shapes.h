// World-space collision shapes and the exact tests between them: overlap of any two shapes and
// a ray against one shape. Pure functions, no engine state.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/camera.h"

namespace kw {

enum class CollisionShapeKind : uint8_t { Sphere, Box, Capsule };

// Shapes closer than this count as touching, so that exact contact is found despite rounding.
inline constexpr float kContactSlop = 1e-4f;

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool overlaps(const Aabb& o) const {
        return glm::all(glm::lessThanEqual(min, o.max)) && glm::all(glm::lessThanEqual(o.min, max));
    }
};

// One shape in world space. A sphere uses `center` and `radius`; a box `center`, `axes` (unit
// columns, the box's local x, y, z) and `halfExtents`; a capsule the segment `a`-`b` and
// `radius` (`center` is the segment's middle).
struct WorldShape {
    CollisionShapeKind kind = CollisionShapeKind::Sphere;
    glm::vec3 center{0.0f};
    float radius = 0.0f;
    glm::vec3 halfExtents{0.0f};
    glm::mat3 axes{1.0f};
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};

    static WorldShape sphere(glm::vec3 center, float radius);
    static WorldShape box(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation);
    static WorldShape box(glm::vec3 center, glm::vec3 halfExtents, const glm::mat3& axes);
    static WorldShape capsule(glm::vec3 a, glm::vec3 b, float radius);
};

Aabb boundsOf(const WorldShape& shape);

// True when the two shapes share a point (touching counts).
bool overlaps(const WorldShape& x, const WorldShape& y);

// The same for a ball against a shape; inline, as the units' scans are made of these.
inline bool ballOverlaps(glm::vec3 center, float radius, const WorldShape& s) {
    glm::vec3 d;
    if (s.kind == CollisionShapeKind::Sphere) {
        d = center - s.center;
    } else if (s.kind == CollisionShapeKind::Capsule) {
        glm::vec3 ab = s.b - s.a;
        float len = glm::dot(ab, ab);
        float t = len > 1e-12f ? glm::clamp(glm::dot(center - s.a, ab) / len, 0.0f, 1.0f) : 0.0f;
        d = center - (s.a + ab * t);
    } else {
        return overlaps(WorldShape::sphere(center, radius), s);
    }
    float reach = radius + s.radius + kContactSlop;
    return glm::dot(d, d) <= reach * reach;
}

// Distance along the ray (unit direction) to the shape's surface, if it is hit within
// `maxDistance`; a ray starting inside the shape hits it at distance 0.
bool intersectRay(const WorldShape& shape, const Ray& ray, float maxDistance, float& distance);

}  // namespace kw
