// Low-poly primitives: triangle counts, extents, and normals that face outwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/render/mesh_builder.h"

namespace kw {
namespace {

struct PrimitiveCase {
    const char* name;
    ShapeKind kind;
    size_t triangles;
    size_t corners;  // distinct vertices once shared
    glm::vec3 size;
    glm::vec3 centre;  // inside the shape; every face looks away from it
    glm::vec3 boundsMin, boundsMax;
};

constexpr size_t n = kRoundSegments;
constexpr size_t rings = kSphereRings;
// Round shapes are polygons with a vertex on +x: along z they reach as far as their vertex
// nearest to the z axis.
const float z = [] {
    float best = 0;
    for (size_t k = 0; k < n; ++k)
        best = std::max(best, std::abs(std::sin(6.2831853f * static_cast<float>(k) / n)));
    return best;
}();

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

glm::vec3 faceNormal(const MeshData& mesh, size_t t) {
    glm::vec3 a = mesh.vertices[mesh.indices[t * 3]].position;
    glm::vec3 b = mesh.vertices[mesh.indices[t * 3 + 1]].position;
    glm::vec3 c = mesh.vertices[mesh.indices[t * 3 + 2]].position;
    return glm::normalize(glm::cross(b - a, c - a));
}

glm::vec3 centroid(const MeshData& mesh, size_t t) {
    return (mesh.vertices[mesh.indices[t * 3]].position +
            mesh.vertices[mesh.indices[t * 3 + 1]].position +
            mesh.vertices[mesh.indices[t * 3 + 2]].position) /
           3.0f;
}

TEST_P(PrimitiveTest, CountsExtentsAndOutwardWinding) {
    const PrimitiveCase& c = GetParam();
    MeshShape shape;
    shape.shape = c.kind;
    shape.size = c.size;
    shape.color = {0.1f, 0.2f, 0.3f, 1.0f};
    MeshData mesh = buildMesh(shape);
    ASSERT_EQ(mesh.triangleCount(), c.triangles);
    EXPECT_EQ(mesh.vertices.size(), c.corners);
    for (uint32_t i : mesh.indices)
        ASSERT_LT(i, mesh.vertices.size());
    for (size_t t = 0; t < mesh.triangleCount(); ++t)
        EXPECT_GT(glm::dot(faceNormal(mesh, t), centroid(mesh, t) - c.centre), 0.0f)
            << "triangle " << t;
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_EQ(v.color, shape.color);
        EXPECT_EQ(v.teamMask, 0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lo[i], c.boundsMin[i], 1e-4f) << "axis " << i;
        EXPECT_NEAR(hi[i], c.boundsMax[i], 1e-4f) << "axis " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"Box", ShapeKind::Box, 12, 8, {2, 4, 6}, {0, 0, 0}, {-1, -2, -3}, {1, 2, 3}},
        // Side quads plus two capped fans.
        PrimitiveCase{"Cylinder",
                      ShapeKind::Cylinder,
                      4 * n,
                      2 * n + 2,
                      {2, 3, 2},
                      {0, 1.5f, 0},
                      {-1, 0, -z},
                      {1, 3, z}},
        PrimitiveCase{
            "Cone", ShapeKind::Cone, 2 * n, n + 2, {2, 3, 2}, {0, 1, 0}, {-1, 0, -z}, {1, 3, z}},
        // Two pole fans and quads between the rings.
        PrimitiveCase{"Sphere",
                      ShapeKind::Sphere,
                      2 * n*(rings - 1),
                      n*(rings - 1) + 2,
                      {2, 2, 2},
                      {0, 0, 0},
                      {-1, -1, -z},
                      {1, 1, z}},
        // A sphere split at the equator with a band of quads between the halves.
        PrimitiveCase{"Capsule",
                      ShapeKind::Capsule,
                      2 * n*(rings - 1) + 2 * n,
                      n* rings + 2,
                      {1, 4, 1},
                      {0, 2, 0},
                      {-0.5f, 0, -0.5f * z},
                      {0.5f, 4, 0.5f * z}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MeshBuilder, CompositePlacesPartsAndMarksOnlyTeamParts) {
    MeshShape shape;
    shape.shape = ShapeKind::Composite;
    shape.offset = {0, 1, 0};
    MeshPart body;
    body.shape = ShapeKind::Box;
    body.size = {1, 1, 1};
    body.teamColor = true;
    MeshPart hat;
    hat.shape = ShapeKind::Cone;
    hat.size = {1, 1, 1};
    hat.offset = {0, 0.5f, 0};
    hat.color = {1, 0, 0, 1};
    shape.parts = {body, hat};
    MeshData mesh = buildMesh(shape);
    ASSERT_EQ(mesh.triangleCount(), 12 + 2 * n);
    // Parts never share corners, even where they touch: each keeps its own colour.
    ASSERT_EQ(mesh.vertices.size(), 8 + n + 2);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        bool isBody = i < 8;
        EXPECT_EQ(v.teamMask, isBody ? 1.0f : 0.0f);
        if (isBody) {
            EXPECT_GE(v.position.y, 0.5f - 1e-5f);
            EXPECT_LE(v.position.y, 1.5f + 1e-5f);
        } else {
            EXPECT_EQ(v.color, hat.color);
            EXPECT_GE(v.position.y, 1.5f - 1e-5f);  // stands on the body's top
            EXPECT_LE(v.position.y, 2.5f + 1e-5f);
        }
    }
}

TEST(MeshBuilder, RotatedPartKeepsOutwardNormals) {
    MeshShape shape;
    shape.shape = ShapeKind::Composite;
    MeshPart arm;
    arm.shape = ShapeKind::Cylinder;
    arm.size = {0.5f, 2, 0.5f};
    arm.rotation = {0, 0, 90};  // lying along -x
    arm.offset = {3, 0, 0};
    shape.parts = {arm};
    MeshData mesh = buildMesh(shape);
    ASSERT_EQ(mesh.triangleCount(), 4 * n);
    for (size_t t = 0; t < mesh.triangleCount(); ++t)
        EXPECT_GT(glm::dot(faceNormal(mesh, t), centroid(mesh, t) - glm::vec3(2, 0, 0)), 0.0f);
    for (const MeshVertex& v : mesh.vertices)
        EXPECT_NEAR(v.position.x, 2.0f, 1.0f + 1e-4f);
}

// The shadow map's coarse meshes: fewer triangles, the same height, and every corner on or
// inside the drawn shape, so that a lit face never falls behind its own shadow caster.
TEST(MeshBuilder, ShadowDetailIsCoarserAndStaysInsideTheDrawnShape) {
    struct Case {
        ShapeKind kind;
        glm::vec3 size;
    };
    const Case cases[] = {{ShapeKind::Cylinder, {2, 3, 2}},
                          {ShapeKind::Cone, {2, 3, 2}},
                          {ShapeKind::Sphere, {2, 2, 2}},
                          {ShapeKind::Capsule, {1, 4, 1}}};
    for (const Case& c : cases) {
        MeshShape shape;
        shape.shape = c.kind;
        shape.size = c.size;
        MeshData fine = buildMesh(shape), coarse = buildMesh(shape, kShadowDetail);
        EXPECT_LT(coarse.triangleCount(), fine.triangleCount()) << static_cast<int>(c.kind);
        float fineTop = -1e9f, coarseTop = -1e9f;
        for (const MeshVertex& v : fine.vertices)
            fineTop = std::max(fineTop, v.position.y);
        for (const MeshVertex& v : coarse.vertices) {
            coarseTop = std::max(coarseTop, v.position.y);
            // A sphere's point is inside it, a lathe's inside its radius at that height.
            glm::vec3 p = v.position / (c.size * 0.5f);
            if (c.kind == ShapeKind::Sphere)
                EXPECT_LE(glm::length(p), 1.0f + 1e-4f);
            else
                EXPECT_LE(glm::length(glm::vec2(p.x, p.z)), 1.0f + 1e-4f);
        }
        EXPECT_NEAR(coarseTop, fineTop, 1e-4f) << static_cast<int>(c.kind);
    }
}

TEST(MeshBuilder, KeyFollowsWhatTheMeshIsBuiltFrom) {
    struct Variant {
        int teamSlot;
        float height;
        bool castShadows;
    };
    auto key = [](Variant v) {
        MeshShape s;
        s.shape = ShapeKind::Cylinder;
        s.teamSlot = v.teamSlot;
        s.size.y = v.height;
        s.castShadows = v.castShadows;
        return meshKey(s);
    };
    EXPECT_EQ(key({-1, 1, true}), key({-1, 1, true}));
    EXPECT_NE(key({-1, 1, true}), key({3, 1, true}));  // team colouring changes the mask
    EXPECT_EQ(key({3, 1, true}), key({1, 1, true}));   // which team does not: it is per instance
    EXPECT_NE(key({1, 1, true}), key({1, 2, true}));
    EXPECT_EQ(key({1, 2, true}), key({1, 2, false}));  // shadows are a draw flag, not geometry
}

}  // namespace
}  // namespace kw
