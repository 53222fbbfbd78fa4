// Exact shape tests: distances between points, segments and oriented boxes, separating axes for
// two boxes, and ray casts against spheres, boxes and capsules.
#include "platform/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kw {

namespace {

// Callers build a WorldShape with one of the factories, then ask overlaps about a pair or
// intersectRay about a ray, and both pick a helper by shape kind. Every pair except box-box comes
// down to a squared distance between cores (a centre, a segment or a solid box), which within
// compares with the summed radii. Box helpers work in the box's own frame, reached through the
// transposed axes, which undo the rotation only while the columns are unit length and
// perpendicular. Nothing is stored between calls.
constexpr float kTiny = 1e-12f;

float lengthSq(glm::vec3 v) {
    return glm::dot(v, v);
}

glm::vec3 closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    glm::vec3 ab = b - a;
    float len = lengthSq(ab);
    // A segment shorter than about 1e-6 counts as a point, which avoids dividing by a length near
    // zero.
    if (len < kTiny)
        return a;
    // The clamp keeps the foot of the perpendicular on the segment: with a = (0,0,0), b = (4,0,0)
    // and p = (6,1,0), 24 / 16 = 1.5 becomes 1 and the result is b.
    float t = std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance between segments p1-q1 and p2-q2 (closest points of two segments).
float segmentSegmentDistSq(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kTiny && e <= kTiny) {
        // both are points
    } else if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and the steps below
            // correct it.
            s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            // This t is best for the chosen s. If it falls outside 0..1 it is clamped, and s must
            // then be solved again for that end. For (0,0,0)-(2,0,0) against (3,1,0)-(5,1,0), t =
            // -6 / 4 is clamped to 0, s becomes 1, and the squared distance is 2.
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return lengthSq((p1 + d1 * s) - (p2 + d2 * t));
}

float pointBoxDistSq(glm::vec3 p, const WorldShape& box) {
    glm::vec3 local = glm::transpose(box.axes) * (p - box.center);
    // A point inside the box clamps to itself and gives 0. With half extents of 1, local (3, 0.5,
    // -2) clamps to (1, 0.5, -1), so the result is 4 + 0 + 1 = 5.
    glm::vec3 clamped = glm::clamp(local, -box.halfExtents, box.halfExtents);
    return lengthSq(local - clamped);
}

// The squared distance from a point on the segment to the box is convex along the segment, so a
// golden-section search finds its minimum; 48 steps narrow the parameter to about 1e-10. The
// search stops at the first point found within `enough` (a test only needs to know that one
// exists): the ends come first, as a unit standing on a ground-sized box touches it with its
// lower end, and would otherwise cost the whole search in every trigger check.
float segmentBoxDistSq(glm::vec3 a, glm::vec3 b, const WorldShape& box, float enough = -1.0f) {
    constexpr float kRatio = 0.6180339887f;
    auto at = [&](float t) { return pointBoxDistSq(a + (b - a) * t, box); };
    const float atA = at(0.0f);
    if (atA <= enough)
        return atA;
    const float atB = at(1.0f);
    if (atB <= enough)
        return atB;
    float lo = 0.0f, hi = 1.0f;
    // The golden ratio lets each step reuse one inner sample: when hi moves from 1 to 0.618, the
    // old x1 at 0.382 becomes x2, and only the new x1 at 0.236 is evaluated.
    float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 48 && f1 > 0.0f && f2 > 0.0f && f1 > enough && f2 > enough; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kRatio * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kRatio * (hi - lo);
            f2 = at(x2);
        }
    }
    // The inner samples never reach the ends, so those are compared too. After an early stop the
    // value is merely small enough, not the minimum.
    return std::min({f1, f2, atA, atB});
}

// Separating-axis test for two oriented boxes: the three face axes of each and the nine cross
// products of their edges.
bool boxBox(const WorldShape& x, const WorldShape& y) {
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R[i][j] is the part of y's axis j along x's axis i, so the tests below can work
            // wholly in x's frame.
            R[i][j] = glm::dot(x.axes[i], y.axes[j]);
            // The small term keeps near-parallel edges from making a false separating axis.
            absR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
    glm::vec3 d = y.center - x.center;
    float t[3] = {glm::dot(d, x.axes[0]), glm::dot(d, x.axes[1]), glm::dot(d, x.axes[2])};
    const glm::vec3& ea = x.halfExtents;
    const glm::vec3& eb = y.halfExtents;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        // The boxes are apart on this axis when the centre offset exceeds both half-widths. For
        // aligned unit half extents, centres 2.00005 apart still touch, while 2.001 separates
        // them.
        if (std::abs(t[i]) > ea[i] + rb + kContactSlop)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(dist) > ra + eb[j] + kContactSlop)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is the cross product of edge i of x and edge j of y. Both edges are
            // perpendicular to it and add nothing, so each box contributes only its other two
            // extents.
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(dist) > ra + rb + kContactSlop)
                return false;
        }
    }
    return true;
}

float reachSq(float reach) {
    // The slop is a distance, so it is added before squaring: a reach of 1 gives 1.0001 squared.
    float r = reach + kContactSlop;
    return r * r;
}

bool within(float distSq, float reach) {
    return distSq <= reachSq(reach);
}

bool raySphere(glm::vec3 center, float radius, const Ray& ray, float& distance) {
    glm::vec3 m = ray.origin - center;
    float c = glm::dot(m, m) - radius * radius;
    if (c <= 0.0f) {
        distance = 0.0f;
        return true;
    }
    float b = glm::dot(m, ray.direction);
    if (b > 0.0f)
        return false;
    // The quadratic has no leading factor because the direction is unit length. For a centre 5
    // ahead and radius 1, b = -5 and c = 24, so disc = 1 and the distance is 4.
    float disc = b * b - c;
    if (disc < 0.0f)
        return false;
    distance = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

bool rayBox(const WorldShape& box, const Ray& ray, float maxDistance, float& distance) {
    glm::mat3 toLocal = glm::transpose(box.axes);
    glm::vec3 o = toLocal * (ray.origin - box.center);
    glm::vec3 d = toLocal * ray.direction;
    // Each pair of faces narrows the interval tmin..tmax. Starting at 0 makes a ray from inside
    // hit at 0 and ignores boxes behind the origin.
    float tmin = 0.0f, tmax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        float h = box.halfExtents[i];
        // A ray parallel to these faces never crosses them, so only its offset counts; dividing
        // could give infinities or NaN.
        if (std::abs(d[i]) < kTiny) {
            if (o[i] < -h || o[i] > h)
                return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h - o[i]) * inv, t2 = (h - o[i]) * inv;
        // A negative direction meets the far face first: h = 1, o = 5, d = -1 gives 6 and 4, which
        // must be swapped.
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax)
            return false;
    }
    distance = tmin;
    return true;
}

bool rayCapsule(const WorldShape& cap, const Ray& ray, float& distance) {
    if (lengthSq(ray.origin - closestOnSegment(ray.origin, cap.a, cap.b)) <=
        cap.radius * cap.radius) {
        distance = 0.0f;
        return true;
    }
    float best = INFINITY;
    glm::vec3 axis = cap.b - cap.a;
    float len = std::sqrt(lengthSq(axis));
    if (len > 1e-6f) {
        glm::vec3 n = axis / len;
        glm::vec3 m = ray.origin - cap.a;
        float md = glm::dot(m, n), nd = glm::dot(ray.direction, n);
        // Removing the parts along the axis turns the side into a circle test. A ray parallel to
        // the axis leaves A near 0 and can enter only through the end balls.
        glm::vec3 mp = m - n * md, dp = ray.direction - n * nd;
        float A = glm::dot(dp, dp), B = glm::dot(mp, dp),
              C = glm::dot(mp, mp) - cap.radius * cap.radius;
        if (A > kTiny) {
            float disc = B * B - A * C;
            if (disc >= 0.0f) {
                float t = (-B - std::sqrt(disc)) / A;
                float along = md + t * nd;
                // The cylinder is endless, so a hit counts only between the ends; beyond them the
                // end balls decide.
                if (t >= 0.0f && along >= 0.0f && along <= len)
                    best = t;
            }
        }
    }
    float t;
    if (raySphere(cap.a, cap.radius, ray, t))
        best = std::min(best, t);
    if (raySphere(cap.b, cap.radius, ray, t))
        best = std::min(best, t);
    if (!std::isfinite(best))
        return false;
    distance = best;
    return true;
}

}  // namespace

WorldShape WorldShape::sphere(glm::vec3 center, float radius) {
    WorldShape s;
    s.kind = CollisionShapeKind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

WorldShape WorldShape::box(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation) {
    // mat3_cast yields a pure rotation only for a unit quaternion, hence the normalize.
    return box(center, halfExtents, glm::mat3_cast(glm::normalize(rotation)));
}

WorldShape WorldShape::box(glm::vec3 center, glm::vec3 halfExtents, const glm::mat3& axes) {
    WorldShape s;
    s.kind = CollisionShapeKind::Box;
    s.center = center;
    // Negative extents would reverse the limits of the clamp in pointBoxDistSq.
    s.halfExtents = glm::abs(halfExtents);
    s.axes = axes;
    return s;
}

WorldShape WorldShape::capsule(glm::vec3 a, glm::vec3 b, float radius) {
    WorldShape s;
    s.kind = CollisionShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = radius;
    return s;
}

Aabb boundsOf(const WorldShape& s) {
    switch (s.kind) {
        case CollisionShapeKind::Sphere:
            return {s.center - s.radius, s.center + s.radius};
        case CollisionShapeKind::Box: {
            // Each world axis sums the reach of all three box axes. Half extents (2,1,1) turned 90
            // degrees about y give (1,1,2).
            glm::vec3 extent = glm::abs(s.axes[0]) * s.halfExtents.x +
                               glm::abs(s.axes[1]) * s.halfExtents.y +
                               glm::abs(s.axes[2]) * s.halfExtents.z;
            return {s.center - extent, s.center + extent};
        }
        case CollisionShapeKind::Capsule:
            return {glm::min(s.a, s.b) - s.radius, glm::max(s.a, s.b) + s.radius};
    }
    return {};
}

bool overlaps(const WorldShape& x, const WorldShape& y) {
    // Order the pair so that each combination is written once.
    if (static_cast<int>(x.kind) > static_cast<int>(y.kind))
        return overlaps(y, x);
    // x.kind is now no greater than y.kind, so Box meets only Box or Capsule, and Capsule only
    // itself. This relies on the enum order Sphere, Box, Capsule.
    switch (x.kind) {
        case CollisionShapeKind::Sphere:
            switch (y.kind) {
                case CollisionShapeKind::Sphere:
                    return within(lengthSq(x.center - y.center), x.radius + y.radius);
                case CollisionShapeKind::Box:
                    return within(pointBoxDistSq(x.center, y), x.radius);
                case CollisionShapeKind::Capsule:
                    return within(lengthSq(x.center - closestOnSegment(x.center, y.a, y.b)),
                                  x.radius + y.radius);
            }
            break;
        case CollisionShapeKind::Box:
            if (y.kind == CollisionShapeKind::Box)
                return boxBox(x, y);
            // Passing the same squared reach that within uses lets the search stop early without
            // changing the answer.
            return within(segmentBoxDistSq(y.a, y.b, x, reachSq(y.radius)), y.radius);
        case CollisionShapeKind::Capsule:
            return within(segmentSegmentDistSq(x.a, x.b, y.a, y.b), x.radius + y.radius);
    }
    return false;
}

bool intersectRay(const WorldShape& shape, const Ray& ray, float maxDistance, float& distance) {
    float t = 0.0f;
    bool hit = false;
    if (shape.kind == CollisionShapeKind::Box) {
        hit = rayBox(shape, ray, maxDistance, t);
    } else {
        // The quadratics lose precision far from the shape; start the ray just short of it.
        float reach = shape.radius + 0.5f * std::sqrt(lengthSq(shape.b - shape.a));
        float skip = std::max(0.0f, glm::dot(shape.center - ray.origin, ray.direction) - reach);
        Ray near{ray.at(skip), ray.direction};
        hit = shape.kind == CollisionShapeKind::Sphere
                  ? raySphere(shape.center, shape.radius, near, t)
                  : rayCapsule(shape, near, t);
        t += skip;
    }
    // The sphere and capsule helpers know no limit, so maxDistance is applied here; on a miss
    // distance is left untouched.
    if (!hit || t > maxDistance)
        return false;
    distance = t;
    return true;
}

}  // namespace kw
