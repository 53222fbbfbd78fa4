// Exact shape tests: overlap of every pair of shapes (contact, near misses that bounds would
// accept, rotated boxes), checked against a sampling reference, and rays against each shape.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/shapes.h"

namespace kw {
namespace {

// Mostly tables: small builders make shapes in world space, and each test loops over rows that
// pair them with an expected answer. The random test takes the opposite route, drawing shapes from
// a seeded generator and deriving the expected answer from distanceTo, which is zero for a point
// in or on a shape. Tables pin exact boundaries, a hundredth of a unit to either side, while the
// random pairs cover orientations nobody would write by hand. No state passes between tests.
const float kRoot2 = std::sqrt(2.0f);

glm::quat yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

WorldShape sphere(glm::vec3 c, float r) {
    return WorldShape::sphere(c, r);
}
// The quaternion constructor takes w first, so the default is no rotation. Sizes are half extents:
// {1, 1, 1} spans two units on each axis.
WorldShape box(glm::vec3 c, glm::vec3 half, glm::quat q = glm::quat(1, 0, 0, 0)) {
    return WorldShape::box(c, half, q);
}
WorldShape capsule(glm::vec3 a, glm::vec3 b, float r) {
    return WorldShape::capsule(a, b, r);
}

struct OverlapCase {
    std::string name;
    WorldShape x, y;
    bool expected;
};

TEST(ShapeOverlap, EveryPairOfShapesIncludingContactAndNearMisses) {
    const WorldShape unitBox = box({0, 0, 0}, {1, 1, 1});
    const WorldShape turnedBox = box({0, 0, 0}, {1, 1, 1}, yaw(45));  // corner at x = √2
    // The segment ends at y = ±1, but the rounded caps reach y = ±1.5.
    const WorldShape post = capsule({0, -1, 0}, {0, 1, 0}, 0.5f);
    const WorldShape slab = box({0, -0.5f, 0}, {210, 0.5f, 310});  // top face at y = 0
    // Contact counts as overlap: radii 1 and 2 meet at distance 3 and part at 3.01. The diagonal
    // capsules run parallel to x + z = 2, the line through the box edge at (1, 1). With ends at
    // 3.6 the axis lies on x + z = 2.6, so the gap is 0.6 / √2 = 0.42, more than the radius 0.3;
    // with ends at 3.3 it is 0.3 / √2 = 0.21, and they overlap.
    const OverlapCase cases[] = {
        {"spheres apart", sphere({0, 0, 0}, 1), sphere({3.01f, 0, 0}, 2), false},
        {"spheres touching", sphere({0, 0, 0}, 1), sphere({3, 0, 0}, 2), true},
        {"sphere inside sphere", sphere({0, 0, 0}, 5), sphere({1, 1, 1}, 0.1f), true},
        {"sphere touching box face", sphere({1.5f, 0, 0}, 0.5f), unitBox, true},
        {"sphere off box face", sphere({1.51f, 0, 0}, 0.5f), unitBox, false},
        // Bounds overlap here, the shapes do not: the box edge is 0.85 away.
        {"sphere near box edge", sphere({1.6f, 1.6f, 0}, 0.5f), unitBox, false},
        {"sphere touching turned box corner", sphere({kRoot2 + 0.49f, 0, 0}, 0.5f), turnedBox,
         true},
        {"sphere beside turned box face", sphere({1.4f, 0, 1.4f}, 0.5f), turnedBox, false},
        {"sphere inside box", sphere({0.2f, 0, 0}, 0.1f), unitBox, true},
        {"sphere touching capsule side", sphere({1, 0, 0}, 0.5f), post, true},
        {"sphere beside capsule cap", sphere({1, 1.5f, 0}, 0.5f), post, false},
        {"sphere on capsule cap", sphere({0, 2, 0}, 0.5f), post, true},
        {"boxes touching faces", unitBox, box({2, 0, 0}, {1, 1, 1}), true},
        {"boxes apart", unitBox, box({2.01f, 0, 0}, {1, 1, 1}), false},
        {"turned box corner into box", unitBox, box({1 + kRoot2 - 0.01f, 0, 0}, {1, 1, 1}, yaw(45)),
         true},
        {"turned box corner short of box", unitBox,
         box({1 + kRoot2 + 0.01f, 0, 0}, {1, 1, 1}, yaw(45)), false},
        {"box inside box", box({0, 0, 0}, {3, 3, 3}),
         box({0.5f, 0, 0}, {0.1f, 0.1f, 0.1f}, yaw(30)), true},
        {"capsule touching box face", unitBox, capsule({1.5f, -3, 0}, {1.5f, 3, 0}, 0.5f), true},
        {"capsule beside box", unitBox, capsule({1.6f, -3, 0}, {1.6f, 3, 0}, 0.5f), false},
        // A diagonal capsule passing the box's edge: its ends are far, its middle is near.
        {"diagonal capsule past box edge", unitBox, capsule({3.6f, 0, -1}, {-1, 0, 3.6f}, 0.3f),
         false},
        {"diagonal capsule through box", unitBox, capsule({3.3f, 0, -1}, {-1, 0, 3.3f}, 0.3f),
         true},
        {"capsule through box", unitBox, capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), true},
        // Units standing on a ground-sized slab, touching it with one end or just clear of it.
        {"capsule standing on slab", slab, capsule({3, 0.5f, 7}, {3, 1.5f, 7}, 0.5f), true},
        {"capsule hanging onto slab", slab, capsule({3, 1.5f, 7}, {3, 0.5f, 7}, 0.5f), true},
        {"capsule above slab", slab, capsule({3, 0.51f, 7}, {3, 1.5f, 7}, 0.5f), false},
        {"capsules crossing", post, capsule({-2, 0, 0.9f}, {2, 0, 0.9f}, 0.4f), true},
        {"capsules crossing apart", post, capsule({-2, 0, 0.91f}, {2, 0, 0.91f}, 0.4f), false},
        {"parallel capsules touching", post, capsule({1, -1, 0}, {1, 1, 0}, 0.5f), true},
        {"capsules end to end", post, capsule({0, 2, 0}, {0, 3, 0}, 0.5f), true},
        {"capsules end to end apart", post, capsule({0, 2.01f, 0}, {0, 3, 0}, 0.5f), false},
    };
    // Both argument orders run, so an answer that depends on which shape comes first fails under
    // its own label.
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(overlaps(c.x, c.y), c.expected) << c.name;
        EXPECT_EQ(overlaps(c.y, c.x), c.expected) << c.name << " (swapped)";
    }
}

// Reference distance from a point to a shape, written independently of the library.
float distanceTo(glm::vec3 p, const WorldShape& s) {
    switch (s.kind) {
        case CollisionShapeKind::Sphere:
            // Clamping at zero makes the whole interior read as exactly 0, which the sampling test
            // uses as its containment check.
            return std::max(0.0f, glm::length(p - s.center) - s.radius);
        case CollisionShapeKind::Box: {
            // Projecting the offset onto the box's axes gives box-local coordinates, so a turned
            // box is measured like an upright one. This needs axes of unit length.
            glm::vec3 local(glm::dot(p - s.center, s.axes[0]), glm::dot(p - s.center, s.axes[1]),
                            glm::dot(p - s.center, s.axes[2]));
            // An axis on which the point lies within the extents contributes nothing. Local (1.6,
            // 1.6, 0) against half extents of 1 leaves (0.6, 0.6, 0), a distance of 0.85.
            return glm::length(glm::max(glm::abs(local) - s.halfExtents, glm::vec3(0.0f)));
        }
        case CollisionShapeKind::Capsule: {
            glm::vec3 ab = s.b - s.a;
            // A segment whose ends coincide would divide zero by zero; t = 0 treats it as a sphere
            // around a.
            float t = glm::dot(ab, ab) > 0 ? glm::dot(p - s.a, ab) / glm::dot(ab, ab) : 0.0f;
            // Without the clamp the distance would be to the endless line through a and b, and the
            // caps would be ignored.
            t = std::clamp(t, 0.0f, 1.0f);
            return std::max(0.0f, glm::length(p - (s.a + ab * t)) - s.radius);
        }
    }
    return 0;
}

// Positions within ±1.5 and sizes from 0.2 to 1 keep shapes close enough that some pairs meet and
// others miss.
WorldShape randomShape(std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f), size(0.2f, 1.0f), angle(0, 360);
    auto point = [&] { return glm::vec3(pos(rng), pos(rng), pos(rng)); };
    switch (rng() % 3) {
        case 0:
            return sphere(point(), size(rng));
        case 1: {
            // Normalizing a zero vector gives NaN, so the small offset moves an all-zero draw off
            // the origin.
            glm::quat q = glm::angleAxis(glm::radians(angle(rng)),
                                         glm::normalize(point() + glm::vec3(0.01f)));
            return box(point(), {size(rng), size(rng), size(rng)}, q);
        }
        default:
            return capsule(point(), point(), size(rng) * 0.6f);
    }
}

// Random pairs of every kind, including boxes turned on arbitrary axes (edge against edge),
// compared with a sampled reference: a sample of one shape inside the other means overlap; no
// sample within two grid steps of the other means none. Pairs in between are too close to call.
TEST(ShapeOverlap, AgreesWithASampledReferenceOnRandomPairs) {
    // The fixed seed repeats the same pairs on every run of a build, so the pair number in a
    // failure message can be traced again.
    std::mt19937 rng(7);
    const float step = 0.08f;
    int checkedOverlap = 0, checkedApart = 0;
    for (int n = 0; n < 240; ++n) {
        WorldShape x = randomShape(rng), y = randomShape(rng);
        Aabb b = boundsOf(x);
        // Some sample always replaces this: the thinnest shape has radius 0.2 * 0.6 = 0.12, more
        // than half a grid cell's diagonal (about 0.07).
        float nearest = INFINITY;
        for (float px = b.min.x; px <= b.max.x; px += step)
            for (float py = b.min.y; py <= b.max.y; py += step)
                for (float pz = b.min.z; pz <= b.max.z; pz += step) {
                    glm::vec3 p(px, py, pz);
                    // The grid fills the bounds of x, whose corners may lie outside the shape
                    // itself, so only points within x count.
                    if (distanceTo(p, x) == 0.0f)
                        nearest = std::min(nearest, distanceTo(p, y));
                }
        // One point shared by both shapes proves overlap, however coarse the grid.
        if (nearest == 0.0f) {
            EXPECT_TRUE(overlaps(x, y)) << "pair " << n;
            ++checkedOverlap;
        } else if (nearest > 2 * step) {
            // Samples can miss the point of x closest to y, so nearest may overstate the gap.
            // Requiring more than 0.16 leaves room for that error.
            EXPECT_FALSE(overlaps(x, y)) << "pair " << n << " apart by about " << nearest;
            ++checkedApart;
        }
    }
    // The random pairs must exercise both answers, or the comparison proves little.
    EXPECT_GT(checkedOverlap, 40);
    EXPECT_GT(checkedApart, 40);
}

TEST(ShapeBounds, ATurnedBoxIsBoundedByItsCorners) {
    // A 45 degree yaw swings the corners out to √2 in x and z, so min.x is about 8.586, while the
    // height stays at 1.
    Aabb b = boundsOf(box({10, 0, 0}, {1, 1, 1}, yaw(45)));
    EXPECT_NEAR(b.min.x, 10 - kRoot2, 1e-5);
    EXPECT_NEAR(b.max.z, kRoot2, 1e-5);
    EXPECT_NEAR(b.max.y, 1, 1e-5);
}

struct RayCase {
    std::string name;
    WorldShape shape;
    Ray ray;
    float maxDistance;
    bool hit;
    // Read only when hit is true; the zeros in the miss rows are fillers.
    float distance;
};

TEST(ShapeRay, HitsAtTheNearSurfaceWithinTheRange) {
    const glm::vec3 east{1, 0, 0};
    const WorldShape ball = sphere({10, 0, 0}, 2);
    const WorldShape unitBox = box({10, 0, 0}, {1, 1, 1});
    const WorldShape turned = box({10, 0, 0}, {1, 1, 1}, yaw(45));
    const WorldShape post = capsule({10, -1, 0}, {10, 1, 0}, 0.5f);
    const WorldShape lying = capsule({8, 0, 0}, {12, 0, 0}, 0.5f);
    // A ray starting inside a shape hits at distance 0. For the cap edge, the ray at y = 1.3
    // passes 0.3 above the cap's centre at y = 1, so it enters √(0.25 - 0.09) = 0.4 before x = 10,
    // at 9.6.
    const RayCase cases[] = {
        {"sphere ahead", ball, {{0, 0, 0}, east}, 100, true, 8},
        {"sphere beyond range", ball, {{0, 0, 0}, east}, 7.9f, false, 0},
        {"sphere behind", ball, {{20, 0, 0}, east}, 100, false, 0},
        {"sphere passed by", ball, {{0, 2.01f, 0}, east}, 100, false, 0},
        {"inside sphere", ball, {{10.5f, 0, 0}, east}, 100, true, 0},
        {"box face", unitBox, {{0, 0, 0}, east}, 100, true, 9},
        {"box from above", unitBox, {{10, 5, 0}, {0, -1, 0}}, 100, true, 4},
        {"turned box corner", turned, {{0, 0, 0}, east}, 100, true, 10 - kRoot2},
        {"turned box missed", turned, {{0, 0, 1.5f}, east}, 100, false, 0},
        {"inside box", unitBox, {{10, 0, 0}, east}, 100, true, 0},
        {"capsule side", post, {{0, 0, 0}, east}, 100, true, 9.5f},
        {"capsule cap from above", post, {{10, 5, 0}, {0, -1, 0}}, 100, true, 3.5f},
        {"capsule cap edge", post, {{0, 1.3f, 0}, east}, 100, true, 10 - 0.4f},
        {"capsule above cap", post, {{0, 1.51f, 0}, east}, 100, false, 0},
        {"lying capsule end", lying, {{0, 0, 0}, east}, 100, true, 7.5f},
        {"lying capsule across", lying, {{11, 0, -5}, {0, 0, 1}}, 100, true, 4.5f},
        {"inside capsule", lying, {{9, 0, 0}, {0, 0, 1}}, 100, true, 0},
    };
    for (const RayCase& c : cases) {
        // No row expects a negative distance, so a hit that leaves this unwritten fails the check
        // below.
        float distance = -1;
        // Unlike the overlap loop, a wrong answer here ends the test at once, before a distance
        // that would mean nothing is compared.
        ASSERT_EQ(intersectRay(c.shape, c.ray, c.maxDistance, distance), c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4) << c.name;
        }
    }
}

}  // namespace
}  // namespace kw
