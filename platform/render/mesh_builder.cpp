// Low-poly primitives: box, cylinder, cone, sphere and capsule, as flat triangles.
#include "platform/render/mesh_builder.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kw {

namespace {

// Turns shape descriptions into indexed triangles. buildMesh gives each primitive a transform,
// box, lathe or sphere cuts it into outward-wound triangles, and Emitter transforms these and
// appends three new vertices for each. weld runs last and merges the equal corners, which works
// only because neighbouring faces compute their shared corners to exactly the same floats. meshKey
// hashes the description without building anything, and must follow any change in what buildMesh
// reads.
struct Emitter {
    MeshData& mesh;
    const glm::mat4& transform;
    glm::vec4 color;
    float teamMask;

    // Counter-clockwise seen from outside.
    void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 wa = glm::vec3(transform * glm::vec4(a, 1.0f));
        glm::vec3 wb = glm::vec3(transform * glm::vec4(b, 1.0f));
        glm::vec3 wc = glm::vec3(transform * glm::vec4(c, 1.0f));
        if (glm::length(glm::cross(wb - wa, wc - wa)) < 1e-12f)
            return;  // degenerate (a pole's zero-width sliver)
        for (glm::vec3 p : {wa, wb, wc}) {
            mesh.indices.push_back(static_cast<uint32_t>(mesh.vertices.size()));
            mesh.vertices.push_back({p, color, teamMask});
        }
    }
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        tri(a, b, c);
        tri(a, c, d);
    }
};

// The bits of a corner's index choose its signs, x from bit 0, y from bit 1, z from bit 2: corner
// 5 is (+x, -y, +z).
void box(Emitter& e, glm::vec3 h) {
    glm::vec3 p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    e.quad(p[1], p[3], p[7], p[5]);  // +x
    e.quad(p[0], p[4], p[6], p[2]);  // -x
    e.quad(p[2], p[6], p[7], p[3]);  // +y
    e.quad(p[0], p[1], p[5], p[4]);  // -y
    e.quad(p[4], p[5], p[7], p[6]);  // +z
    e.quad(p[0], p[2], p[3], p[1]);  // -z
}

// Corners equal in every field become one vertex.
void weld(MeshData& mesh) {
    struct Hash {
        // Hashes the raw bytes, so padding added to MeshVertex could make equal vertices hash
        // apart and stay unmerged.
        size_t operator()(const MeshVertex& v) const {
            uint64_t h = 14695981039346656037ull;
            const auto* b = reinterpret_cast<const unsigned char*>(&v);
            for (size_t i = 0; i < sizeof v; ++i)
                h = (h ^ b[i]) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    struct Equal {
        bool operator()(const MeshVertex& a, const MeshVertex& b) const {
            return a.position == b.position && a.color == b.color && a.teamMask == b.teamMask;
        }
    };
    std::unordered_map<MeshVertex, uint32_t, Hash, Equal> seen;
    std::vector<MeshVertex> welded;
    // Goes through the indices in order, so the triangles and their winding stay as they were. A
    // box of one colour drops from 36 vertices to 8.
    for (uint32_t& index : mesh.indices) {
        MeshVertex v = mesh.vertices[index];
        v.position += glm::vec3(0.0f);  // -0 becomes 0, so equal corners hash alike
        auto [it, fresh] = seen.try_emplace(v, static_cast<uint32_t>(welded.size()));
        if (fresh)
            welded.push_back(v);
        index = it->second;
    }
    mesh.vertices = std::move(welded);
}

// z is negated so that a growing angle runs counter-clockwise seen from above, which the winding
// in lathe depends on.
glm::vec3 ring(float angle, glm::vec2 radius, float y) {
    angle = std::fmod(angle, glm::two_pi<float>());  // the seam closes exactly
    return {std::cos(angle) * radius.x, y, -std::sin(angle) * radius.y};
}

// A cylinder (topRadius = radius) or a cone (topRadius = 0) standing on y = 0.
void lathe(Emitter& e, glm::vec2 radius, float height, float topScale, int n) {
    const float step = glm::two_pi<float>() / n;
    glm::vec3 bottomCentre{0, 0, 0}, topCentre{0, height, 0};
    for (int i = 0; i < n; ++i) {
        // The last segment wraps to angle 0 itself rather than a rounded full turn, so its corners
        // match the first segment's and weld can join them.
        float a0 = step * i, a1 = step * ((i + 1) % n);
        glm::vec3 b0 = ring(a0, radius, 0), b1 = ring(a1, radius, 0);
        // With a zero top the upper ring would collapse into one point, so each side is a single
        // triangle and there is no top cap. Eight segments give 32 triangles for a cylinder and 16
        // for a cone.
        if (topScale > 0) {
            glm::vec3 t0 = ring(a0, radius * topScale, height);
            glm::vec3 t1 = ring(a1, radius * topScale, height);
            e.quad(b0, b1, t1, t0);
            e.tri(topCentre, t0, t1);
        } else {
            e.tri(b0, b1, topCentre);
        }
        // Listed in reverse ring order so that the bottom faces down.
        e.tri(bottomCentre, b1, b0);
    }
}

// A sphere of radii r, centred on the origin; a capsule splits it at the equator and lifts the
// halves apart by `stretch`, the body between them becoming a cylinder band.
void sphere(Emitter& e, glm::vec3 r, float stretch, MeshDetail detail) {
    const int s = detail.segments, rings = detail.rings;
    auto point = [&](int ring, int seg, bool upperHalf) {
        float phi = glm::pi<float>() * ring / rings;         // 0 at the top pole
        float theta = glm::two_pi<float>() * (seg % s) / s;  // the seam closes exactly
        glm::vec3 p{std::sin(phi) * std::cos(theta) * r.x, std::cos(phi) * r.y,
                    -std::sin(phi) * std::sin(theta) * r.z};
        if (ring == 0 || ring == rings)
            p = {0.0f, ring == 0 ? r.y : -r.y, 0.0f};  // sin(pi) is not 0 in floats
        p.y += upperHalf ? stretch * 0.5f : -stretch * 0.5f;
        return p;
    };
    for (int ring = 0; ring < rings; ++ring) {
        // Each band moves as a whole with its half. With 6 rings, bands 0 to 2 go up and 3 to 5 go
        // down, parting exactly at ring 3, the equator.
        bool upper = ring < rings / 2;
        for (int seg = 0; seg < s; ++seg) {
            glm::vec3 a = point(ring, seg, upper), b = point(ring + 1, seg, upper);
            glm::vec3 c = point(ring + 1, seg + 1, upper), d = point(ring, seg + 1, upper);
            if (ring == 0)
                e.tri(a, b, c);  // a == d at the pole
            else if (ring == rings - 1)
                e.tri(a, b, d);  // b == c at the pole
            else
                e.quad(a, b, c, d);
        }
    }
    // Joins the two copies of the equator ring. Without stretch they coincide and the band would
    // have no area. At the default detail a sphere has 80 triangles and the band adds 16.
    if (stretch > 0)
        for (int seg = 0; seg < s; ++seg)
            e.quad(point(rings / 2, seg, true), point(rings / 2, seg, false),
                   point(rings / 2, seg + 1, false), point(rings / 2, seg + 1, true));
}

// One FNV-1a pass that continues from h, so the order of the calls is part of the hash.
void mix(uint64_t& h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
}
// Takes the bytes of the value itself, so it suits only types without padding or pointers; a
// vector must be hashed element by element.
template <class T>
void mixValue(uint64_t& h, const T& v) {
    mix(h, &v, sizeof v);
}

}  // namespace

// Adds to whatever the mesh already holds and does not weld, so several primitives can be gathered
// first. A Composite has no geometry of its own and is drawn as a box.
void appendPrimitive(MeshData& mesh, ShapeKind kind, glm::vec3 size, const glm::mat4& transform,
                     glm::vec4 color, float teamMask, MeshDetail detail) {
    Emitter e{mesh, transform, color, teamMask};
    glm::vec3 half = size * 0.5f;
    switch (kind) {
        case ShapeKind::Box:
        case ShapeKind::Composite:
            box(e, half);
            break;
        case ShapeKind::Cylinder:
            lathe(e, {half.x, half.z}, size.y, 1.0f, detail.segments);
            break;
        case ShapeKind::Cone:
            lathe(e, {half.x, half.z}, size.y, 0.0f, detail.segments);
            break;
        case ShapeKind::Sphere:
            sphere(e, half, 0.0f, detail);
            break;
        case ShapeKind::Capsule: {
            // Diameter from x/z, full height y; the caps are half-spheres of the radius.
            float radius = std::max(half.x, half.z);
            // Size (1, 3, 1) gives radius 0.5 and body 2, and the lift of 1.5 makes it span 0 to
            // 3. If y is less than the diameter the body is 0 and the height becomes the diameter.
            float body = std::max(size.y - 2.0f * radius, 0.0f);
            // Multiplies on the right, so the lift happens in the primitive's own space and turns
            // with a rotated part.
            glm::mat4 lift = glm::translate(transform, {0, body * 0.5f + radius, 0});
            Emitter lifted{mesh, lift, color, teamMask};
            sphere(lifted, {half.x, radius, half.z}, body, detail);
            break;
        }
    }
}

MeshData buildMesh(const MeshShape& shape, MeshDetail detail) {
    MeshData mesh;
    if (shape.shape != ShapeKind::Composite) {
        glm::mat4 t = glm::translate(glm::mat4(1.0f), shape.offset);
        appendPrimitive(mesh, shape.shape, shape.size, t, shape.color,
                        shape.teamSlot >= 0 ? 1.0f : 0.0f, detail);
        weld(mesh);
        return mesh;
    }
    for (const MeshPart& part : shape.parts) {
        // The part turns about its own origin first and is then moved, so its rotation never
        // swings its offset.
        glm::mat4 t = glm::translate(glm::mat4(1.0f), shape.offset + part.offset) *
                      glm::mat4_cast(glm::quat(glm::radians(part.rotation)));
        appendPrimitive(mesh, part.shape == ShapeKind::Composite ? ShapeKind::Box : part.shape,
                        part.size, t, part.color, part.teamColor ? 1.0f : 0.0f, detail);
    }
    weld(mesh);
    return mesh;
}

uint64_t meshKey(const MeshShape& shape) {
    uint64_t h = 14695981039346656037ull;
    mixValue(h, shape.shape);
    mixValue(h, shape.size);
    mixValue(h, shape.offset);
    mixValue(h, shape.color);
    // Only whether there is a slot counts, not which one: slots 0 and 3 share a mesh because the
    // team colour comes from the instance.
    bool team = shape.teamSlot >= 0;
    if (shape.shape != ShapeKind::Composite)
        mixValue(h, team);
    else
        for (const MeshPart& p : shape.parts) {
            mixValue(h, p.shape);
            mixValue(h, p.size);
            mixValue(h, p.offset);
            mixValue(h, p.rotation);
            mixValue(h, p.color);
            mixValue(h, p.teamColor);
        }
    return h;
}

}  // namespace kw
