// Builds flat-shaded low-poly triangle meshes from shape descriptions (no GL here).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/mesh_shape.h"

namespace kw {

// `teamMask` 1 means the vertex takes the instance's team colour instead of `color`.
struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec4 color{1.0f};
    float teamMask = 0.0f;
};

// Triangles share their corners, and each face is lit flat from the normal of its plane, which
// the shader takes from the screen-space slope of the position: the faceted look is the style,
// and shared corners cost a software vertex stage a sixth of what a vertex per corner would.
// Triangles wind so that the cross product of their edges (b - a) x (c - a) points out.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    size_t triangleCount() const { return indices.size() / 3; }
};

// Segment counts of the round primitives: low enough to read as faceted, high enough to read as
// round at phone size.
inline constexpr int kRoundSegments = 8;
inline constexpr int kSphereRings = 6;

// How finely round primitives are cut. `rings` must be even (a capsule splits at the equator).
struct MeshDetail {
    int segments = kRoundSegments;
    int rings = kSphereRings;
};
// For the shadow map: a shadow a few texels across shows no facet, and a sphere or capsule costs
// the shadow pass well under half its triangles. The coarse rings lie inside the fine ones, so
// a lit surface is never behind its own shadow caster.
inline constexpr MeshDetail kShadowDetail{5, 4};

// Appends one primitive of the given full extents, placed by `transform`.
void appendPrimitive(MeshData& mesh, ShapeKind kind, glm::vec3 size, const glm::mat4& transform,
                     glm::vec4 color, float teamMask, MeshDetail detail = {});

// The mesh for a whole MeshShape: the single primitive moved by `offset`, or every part of a
// Composite. Team colouring marks the single shape when it has a team slot, or the parts flagged
// teamColor.
MeshData buildMesh(const MeshShape& shape, MeshDetail detail = {});

// A hash of everything buildMesh reads, so equal descriptions share one GPU mesh.
uint64_t meshKey(const MeshShape& shape);

}  // namespace kw
