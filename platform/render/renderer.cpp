// The frame: sky, shadow map, instanced low-poly meshes, billboards and world texts, interface.
#include "platform/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/canvas_mapping.h"
#include "platform/render/gl_util.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_shape.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_batch.h"
#include "platform/render/world_billboard.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_scale.h"
#include "platform/ui/world_text.h"

namespace kw {

namespace {

// 1024 texels over the shadow box is about 0.15 world units a texel at the default distance:
// enough for low-poly shapes with the filtered comparison's soft edge, and a quarter of the
// fill of 2048 on a software rasteriser.
constexpr int kShadowSize = 1024;
// World units per widget pixel of a world text's font size.
constexpr float kWorldTextUnitsPerPixel = 0.05f;

// One triangle larger than the screen, made from gl_VertexID without a vertex buffer: ids 0, 1 and
// 2 give (-1,-1), (3,-1) and (-1,3). Depth 0.9999 is just nearer than the cleared 1.0, so the
// GL_LEQUAL test passes where no mesh was drawn.
const char* kSkyVs = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
})";
// Rebuilds each pixel's view ray by unprojecting it at the near and far clip depths, so the sky
// turns with the camera and needs no geometry of its own. Below the horizon the ground colour is
// complete at dir.y = -0.25, where -up * 4 reaches 1.
const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uZenith, uHorizon, uGround;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = dir.y;
    vec3 c = up > 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.6))
                      : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
})";

// iModel takes locations 4 to 7, one for each column, and iTeam takes 8; upload and drawGroups use
// the same numbers and must change with them. aTeam is a weight: 0 keeps the vertex colour, 1
// replaces it with the instance's team colour. Alpha stays the vertex's.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTeam;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iTeam;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec4 vColor;
out vec4 vLightPos;
out vec3 vWorld;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vColor = vec4(mix(aColor.rgb, iTeam.rgb, aTeam), aColor.a);
    vLightPos = uLightViewProj * w;
    gl_Position = uViewProj * w;
})";
// uToSun must have unit length for the diffuse term. A shadow strength of 0.8 leaves a fully
// shadowed face a fifth of its sunlight, and points outside the map count as lit. The depth bias
// of 0.0001 is about 0.04 world units, since the light's box in render is 399 units deep. Fog
// stops at 85 percent, so far shapes keep some of their own colour.
const char* kMeshFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec4 vColor;
in vec4 vLightPos;
in vec3 vWorld;
uniform vec3 uToSun, uSunColor, uAmbient, uSkyTint, uFogColor, uCamera;
uniform float uShadowOn, uFogStart, uFogEnd;
uniform sampler2DShadow uShadow;
out vec4 fragColor;
float shadow() {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One filtered comparison: the sampler compares the four nearest texels and blends them,
    // a soft edge a texel wide for a quarter of the texture work of four taps, which is what a
    // software rasteriser spends most of a frame on.
    return texture(uShadow, vec3(p.xy, p.z - 0.0001));
}
void main() {
    // The face's own plane: flat shading with corners shared between faces. Only faces turned
    // to the camera are drawn, so the normal is the one that looks back at it.
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uCamera - vWorld) < 0.0) n = -n;
    float diffuse = max(dot(n, uToSun), 0.0);
    // A real branch, so that frames without shadows and faces turned from the sun (which the
    // sun does not light anyway) skip the shadow map.
    float lit = 1.0;
    if (uShadowOn > 0.5 && diffuse > 0.0) lit = mix(1.0, shadow(), 0.8);
    // Sky from above, a warm bounce from below.
    float hemi = n.y * 0.5 + 0.5;
    vec3 ambient = uAmbient * mix(vec3(0.75, 0.7, 0.62), uSkyTint, hemi);
    vec3 c = vColor.rgb * (ambient + uSunColor * (0.7 * diffuse * lit));
    float d = length(vWorld - uCamera);
    float fog = clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog * 0.85), vColor.a);
})";

// Has to place a vertex exactly as vLightPos does in the mesh shader; otherwise the depths stored
// here would not match the ones compared there.
const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0); })";
// Depth only: no colour is written, so the rasteriser needs no fragment work beyond depth.
const char* kDepthFs = R"(#version 300 es
precision mediump float;
void main() {})";

// Serves both uses of drawQuads: uTransform is the camera's viewProj for billboards and world
// texts, and the canvas-to-clip transform for the interface.
const char* kQuadVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPos, 1.0);
})";
// The result is not premultiplied by its alpha; the blend factors in drawQuads do that.
const char* kQuadFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = texture(uAtlas, vUv) * vColor; })";

// Meshes wind their triangles so that the cross product of their edges points out. Whether
// that shows as clockwise on screen depends on the handedness of world-to-clip: the left-handed
// camera (+z ahead) keeps handedness, the right-handed light view flips it.
GLenum frontFace(const glm::mat4& worldToClip) {
    // The sign of the determinant tells whether the transform mirrors space. render asks once for
    // each pass, because the camera's and the light's transforms can differ in sign and the wrong
    // winding would cull the faces that should show.
    return glm::determinant(glm::mat3(worldToClip)) > 0 ? GL_CW : GL_CCW;
}

// Plain GL names without a destructor: copying the struct copies the names, and ~Impl deletes them
// from the one copy kept in `meshes`. `count` is the number of indices, not of triangles.
struct GpuBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// A shape's mesh as drawn, and the coarser one its shadow is drawn with.
struct GpuMesh {
    // Both versions are culled with the one sphere below, which meshFor measures on the full mesh.
    GpuBuffers full, shadow;
    glm::vec3 center{0.0f};  // a sphere around every vertex, in the mesh's own space
    float radius = 0.0f;
};

// The six planes of a world-to-clip transform (GL clip space), pointing inwards.
struct Frustum {
    std::array<glm::vec4, 6> planes;

    explicit Frustum(const glm::mat4& m) {
        // A point is inside when its clip x, y and z lie within -w..w, so each plane is the
        // matrix's last row plus or minus row i. glm indexes columns, hence the transpose to read
        // rows as t[i].
        glm::mat4 t = glm::transpose(m);
        for (int i = 0; i < 3; ++i) {
            planes[static_cast<size_t>(2 * i)] = t[3] + t[i];
            planes[static_cast<size_t>(2 * i + 1)] = t[3] - t[i];
        }
        // With a unit normal the plane equation yields a distance in world units, which `touches`
        // can compare with a radius.
        for (glm::vec4& p : planes)
            p /= glm::length(glm::vec3(p));
    }
    // Rejects a sphere that lies wholly behind one of the planes. A sphere just outside a corner
    // may still pass; that costs a needless draw but never drops something visible.
    bool touches(glm::vec3 centre, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius)
                return false;
        return true;
    }
};

// Whether an instance's bounding sphere reaches into the frustum.
bool touches(const Frustum& f, const GpuMesh& mesh, const glm::mat4& model) {
    glm::vec3 centre = glm::vec3(model * glm::vec4(mesh.center, 1.0f));
    // The longest axis scale keeps the sphere around the shape under uneven scaling: a model
    // scaled by (1, 3, 1) triples the radius.
    float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                            glm::length(glm::vec3(model[2]))});
    return f.touches(centre, mesh.radius * scale);
}

// Half the side of the smallest sun's box, centred on the light view's axis, that holds every
// point the camera can see up to `reach` from the eye between the ground and kReceiverHeight. A
// caster matters only where its shadow lands in view, and in the sun's view a shadow lies under
// its caster, so a box around what can receive holds every caster that counts: a narrow view
// draws fewer of them, each over more texels.
constexpr float kReceiverHeight = 20.0f;
// Follows the rays through the four corners of the view to two heights each, takes those eight
// points into the light's view and returns the largest |x| or |y| found, plus a margin. render
// uses the result as an upper bound on the half side it takes from the light's shadow distance.
float shadowReach(const glm::mat4& invViewProj, glm::vec3 eye, const glm::mat4& lightView,
                  float reach) {
    float half = 0.0f;
    if (eye.y <= kReceiverHeight) {  // the view's apex is among what can receive
        glm::vec4 p = lightView * glm::vec4(eye, 1.0f);
        half = std::max(std::abs(p.x), std::abs(p.y));
    }
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f}) {
            // Any point on the corner's ray would do; the one on the far plane has to be divided
            // by w before it is a world position.
            glm::vec4 far = invViewProj * glm::vec4(x, y, 1.0f, 1.0f);
            glm::vec3 dir = glm::normalize(glm::vec3(far) / far.w - eye);
            for (float height : {0.0f, kReceiverHeight}) {
                // Where the corner's ray meets the height, or how far the view reaches.
                float t = reach;
                // A nearly level ray does not meet the height, and one that meets it behind the
                // eye gives a negative hit; both keep the full reach. From an eye at height 30
                // with dir.y = -0.5, the ray meets height 20 after 20 units and the ground after
                // 60.
                if (std::abs(dir.y) > 1e-4f) {
                    float hit = (height - eye.y) / dir.y;
                    if (hit > 0.0f)
                        t = std::min(hit, reach);
                }
                glm::vec4 p = lightView * glm::vec4(eye + dir * t, 1.0f);
                half = std::max({half, std::abs(p.x), std::abs(p.y)});
            }
        }
    return half + 2.0f;  // a margin for the shadow map's filtering at the edge
}

// Goes to the GPU as it stands: 64 bytes of matrix, then 16 of colour. drawGroups derives its
// attribute offsets from this layout, and Signature hashes the raw bytes.
struct Instance {
    glm::mat4 model;
    glm::vec4 team;
};

// init describes this layout to quadVao. Positions are world units for billboards and world texts,
// canvas pixels for the interface.
struct QuadVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

struct Billboard {
    float distance;
    size_t first, count;  // vertices in quadVerts_
};

// FNV-1a over what a frame draws: two frames with the same signature look the same.
class Signature {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
    // Hashes the object's memory, so T should be plain data without padding: stray padding bytes
    // could make two equal frames look different.
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    template <class T>
    void values(const std::vector<T>& v) {
        // The length goes in first to keep neighbouring lists apart. Without it, [A, B] followed
        // by [] would hash the same as [A] followed by [B].
        value(v.size());
        if (!v.empty())
            bytes(v.data(), v.size() * sizeof(T));
    }
    uint64_t hash() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

}  // namespace

// Holds the GL objects and the lists of the frame. collect fills the groups, cull sorts their
// instances by view, uploadInstances writes them to one buffer and drawGroups reads it back in
// each pass, so the steps must run in that order. The GL context has to be current for init, for
// drawing and for destruction.
struct Renderer::Impl {
    // Declared before the batches made from it, so it is destroyed after them.
    std::unique_ptr<UiAtlas> atlas;
    GLuint sky = 0, mesh = 0, depth = 0, quad = 0;
    GLuint atlasTexture = 0, shadowTexture = 0, shadowFbo = 0, emptyVao = 0;
    GLuint instanceVbo = 0, quadVao = 0, quadVbo = 0, quadIbo = 0;
    // Keyed by meshKey and kept until ~Impl. An unordered_map leaves its elements in place when it
    // rehashes, so the GpuMesh pointers held by groups stay valid as meshes are added.
    std::unordered_map<uint64_t, GpuMesh> meshes;

    // Per-frame lists, kept between frames so a steady frame allocates nothing.
    struct Group {
        GpuMesh* mesh;
        std::vector<Instance> instances;  // every instance found this frame
        // Those the camera sees, and those inside the shadow box (casters only), each with its
        // place in the instance buffer: nothing outside a pass's view costs vertex work there.
        std::vector<Instance> visible, shadowed;
        bool castShadows;
        // Positions counted in instances; drawGroups turns them into bytes.
        size_t firstVisible = 0, firstShadowed = 0;
    };
    // A group stays here after its last instance leaves the scene, keeping its vectors' capacity;
    // cull passes over the empty ones.
    std::unordered_map<uint64_t, Group> groups;
    // This frame's groups in drawing order: shadow casters (units, buildings) before the flat
    // ground that casts none, so the ground's fragments hidden behind them fail the depth test
    // before they are shaded; the ground covers most of the screen on a software rasteriser.
    std::vector<Group*> order;
    std::vector<Instance> instanceData;
    // Borrowed from the scene for one frame: render empties both lists before the next walk.
    std::vector<WorldText*> worldTexts;
    std::vector<WorldBillboard*> billboards;
    std::vector<QuadVertex> quadVerts;
    std::vector<uint32_t> quadIndices;
    std::unique_ptr<UiBatch> batch;
    std::unique_ptr<UiBatch> uiBatch;  // the canvases, made before drawing for the signature
    // The first enabled light the walk meets. When null, render falls back to a fixed sun, ambient
    // colour and shadow distance.
    Light* light = nullptr;
    // The last frame drawn on request of a caller that skips unchanged frames.
    uint64_t lastSignature = 0;
    bool haveLast = false;

    ~Impl();
    bool init(std::string& error);
    GpuMesh& meshFor(const MeshShape& shape, uint64_t key);
    void upload(const MeshData& data, GpuBuffers& b);
    void collect(GameObject& object, double seconds);
    void cull(const Frustum& view, const Frustum& lightView, bool shadows);
    void uploadInstances();
    void drawGroups(bool shadowPass);
    void drawQuads(const glm::mat4& transform, bool depthTest);
    void appendBatchAsQuads(const UiBatch& b, const glm::mat4& place);
};

// init may have stopped halfway. GL ignores a name of 0 when deleting, so objects that were never
// made need no check.
Renderer::Impl::~Impl() {
    for (auto& [key, m] : meshes)
        for (GpuBuffers* b : {&m.full, &m.shadow}) {
            glDeleteVertexArrays(1, &b->vao);
            glDeleteBuffers(1, &b->vbo);
            glDeleteBuffers(1, &b->ibo);
        }
    GLuint buffers[] = {instanceVbo, quadVbo, quadIbo};
    glDeleteBuffers(3, buffers);
    GLuint arrays[] = {emptyVao, quadVao};
    glDeleteVertexArrays(2, arrays);
    GLuint textures[] = {atlasTexture, shadowTexture};
    glDeleteTextures(2, textures);
    glDeleteFramebuffers(1, &shadowFbo);
    for (GLuint p : {sky, mesh, depth, quad})
        glDeleteProgram(p);
}

bool Renderer::Impl::init(std::string& error) {
    atlas = UiAtlas::build(kInterfaceFontPath, kInterfaceBoldFontPath, error);
    if (!atlas)
        return false;
    batch = std::make_unique<UiBatch>(*atlas);
    uiBatch = std::make_unique<UiBatch>(*atlas);
    // Each program is built only if the one before it succeeded. `error` therefore keeps the first
    // failure, and testing `quad` alone covers all four.
    sky = gl::program(kSkyVs, kSkyFs, error);
    mesh = sky ? gl::program(kMeshVs, kMeshFs, error) : 0;
    depth = mesh ? gl::program(kDepthVs, kDepthFs, error) : 0;
    quad = depth ? gl::program(kQuadVs, kQuadFs, error) : 0;
    if (!quad)
        return false;

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas->width(), atlas->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, atlas->pixels().data());
    // The minifying filter set below samples mipmaps; without the whole chain the texture would be
    // incomplete and could not be sampled properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the outcome of a comparison, as sampler2DShadow requires: 1 where the
    // receiver is no deeper than the stored depth. Together with GL_LINEAR this blends four
    // outcomes, which gives the soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // The framebuffer has a depth attachment and no colour one, so colour output is switched off.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }

    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadIbo);
    // The vertex array remembers the attribute layout and the index buffer, so drawQuads just
    // refills the two buffers. Locations 0, 1 and 2 are those the quad shader declares.
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);
    // GL keeps an error flag until it is read, so this one check covers the calls above. The comma
    // expression stores the message and yields false.
    return glGetError() == GL_NO_ERROR || (error = "OpenGL reported an error at start", false);
}

// Builds and uploads both versions when a key is first seen and returns the stored mesh
// afterwards. The shape is read only that first time, so the key has to differ wherever buildMesh
// would give another result.
GpuMesh& Renderer::Impl::meshFor(const MeshShape& shape, uint64_t key) {
    auto it = meshes.find(key);
    if (it != meshes.end())
        return it->second;
    GpuMesh m;
    MeshData data = buildMesh(shape);
    upload(data, m.full);
    upload(buildMesh(shape, kShadowDetail), m.shadow);
    // Starting from reversed extremes lets the first vertex set both corners.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const MeshVertex& v : data.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // Half the box's diagonal reaches every vertex: a box of size 1 gives sqrt(3) / 2, about 0.87.
    // A mesh without vertices must skip this, as lo and hi still hold the extremes; it keeps a
    // radius of 0.
    if (!data.vertices.empty()) {
        m.center = (lo + hi) * 0.5f;
        m.radius = glm::length(hi - lo) * 0.5f;
    }
    return meshes.emplace(key, m).first->second;
}

// Binds instanceVbo for the instance attributes, so init must have created that buffer first.
void Renderer::Impl::upload(const MeshData& data, GpuBuffers& b) {
    b.count = static_cast<GLsizei>(data.indices.size());
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is recorded in the bound vertex array, so this has to come after
    // glBindVertexArray and before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    auto attr = [](GLuint i, GLint n, size_t offset) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offset));
    };
    // These locations match the mesh shader's inputs. Location 1 stays free here; the quad shader
    // uses it for texture coordinates.
    attr(0, 3, offsetof(MeshVertex, position));
    attr(2, 4, offsetof(MeshVertex, color));
    attr(3, 1, offsetof(MeshVertex, teamMask));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The instance attributes are only switched on here. Their pointers are set in drawGroups,
    // because a group's place in the shared buffer changes from frame to frame. A divisor of 1
    // advances them once per instance instead of once per vertex.
    for (GLuint i = 4; i <= 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
}

// One walk over the active scene gathers what this frame draws.
void Renderer::Impl::collect(GameObject& object, double seconds) {
    // Ends the walk for the whole subtree, since children are reached only through the recursion
    // below.
    if (!object.activeInHierarchy())
        return;
    for (const auto& c : object.components()) {
        Component* comp = c.get();
        if (!comp->isActiveAndEnabled())
            continue;
        if (auto* shape = dynamic_cast<MeshShape*>(comp)) {
            uint64_t key = meshKey(*shape);
            // Shapes with the same key share a group and so a single instanced draw. A group that
            // already exists keeps its mesh pointer and skips the lookup.
            auto [it, fresh] = groups.try_emplace(key);
            Group& g = it->second;
            if (fresh || !g.mesh)
                g.mesh = &meshFor(*shape, key);
            g.castShadows = shape->castShadows;
            glm::mat4 model = object.transform().localToWorld();
            // Units that walk bob, units that attack (and workers that mine) lunge: enough to
            // read their state.
            if (auto* anim = object.getComponent<Animator>()) {
                const std::string& state = anim->currentStateName();
                // The phase runs at 9 radians a second, shifted by 0.7 per object index so that
                // neighbours do not move in step. Walking takes |sin|, a hop every pi / 9, about
                // 0.35 s. The lunge takes the positive half of the sine: about 0.35 s out and
                // back, then as long at rest.
                float phase = static_cast<float>(seconds) * 9.0f +
                              static_cast<float>(object.id().index) * 0.7f;
                // Searching for "alk" finds both "Walk" and "walk", also inside longer names.
                // glm::translate moves along the model's own axes, so the hop follows the object's
                // up and the lunge its +z, both scaled with the object.
                if (state.find("alk") != std::string::npos)
                    model = glm::translate(model, {0, std::abs(std::sin(phase)) * 0.35f, 0});
                else if (state.find("ttack") != std::string::npos || state == "Fight" ||
                         state == "Mine")
                    model = glm::translate(model, {0, 0, std::max(std::sin(phase), 0.0f) * 0.5f});
            }
            // teamColor gives white for a negative slot; it shows only where a vertex's team
            // weight is above 0.
            g.instances.push_back({model, teamColor(shape->teamSlot)});
        } else if (auto* text = dynamic_cast<WorldText*>(comp)) {
            worldTexts.push_back(text);
        } else if (auto* bb = dynamic_cast<WorldBillboard*>(comp)) {
            billboards.push_back(bb);
            return;  // its widgets are drawn with it, not as scene objects
        } else if (auto* l = dynamic_cast<Light*>(comp)) {
            if (!light)
                light = l;
        } else if (dynamic_cast<Canvas*>(comp)) {
            return;  // interface trees are drawn by the canvas pass
        }
    }
    for (Transform* child : object.transform().children())
        collect(child->gameObject(), seconds);
}

// Tests each instance against both views separately, because a caster outside the camera's view
// can still throw its shadow into it. Without shadows the `shadowed` lists stay empty.
void Renderer::Impl::cull(const Frustum& view, const Frustum& lightView, bool shadows) {
    order.clear();
    // Two rounds over the map put the casters first. drawGroups depends on this order: its shadow
    // pass stops at the first group that casts none.
    for (bool casters : {true, false})
        for (auto& [key, g] : groups) {
            // A group skipped for having no instances keeps its old visible lists. They are not
            // read, because later steps go through `order`.
            if (g.instances.empty() || g.castShadows != casters)
                continue;
            g.visible.clear();
            g.shadowed.clear();
            for (const Instance& i : g.instances) {
                if (touches(view, *g.mesh, i.model))
                    g.visible.push_back(i);
                if (shadows && casters && touches(lightView, *g.mesh, i.model))
                    g.shadowed.push_back(i);
            }
            if (!g.visible.empty() || !g.shadowed.empty())
                order.push_back(&g);
        }
}

// The visible instances of every group in drawing order, then the shadowed ones, in one buffer.
void Renderer::Impl::uploadInstances() {
    instanceData.clear();
    for (Group* g : order) {
        // With two groups of 3 and 2 visible and 3 and 1 shadowed instances, firstVisible becomes
        // 0 and 3, and firstShadowed 5 and 8. An instance seen by both passes is stored twice.
        g->firstVisible = instanceData.size();
        instanceData.insert(instanceData.end(), g->visible.begin(), g->visible.end());
    }
    for (Group* g : order) {
        g->firstShadowed = instanceData.size();
        instanceData.insert(instanceData.end(), g->shadowed.begin(), g->shadowed.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Replaces the whole buffer store, so the driver need not wait for draws that still read the
    // previous frame's data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(Instance)),
                 instanceData.data(), GL_STREAM_DRAW);
}

// Sets vertex state only. The caller chooses the program, uniforms, framebuffer and front face,
// and must have run uploadInstances for this frame.
void Renderer::Impl::drawGroups(bool shadowPass) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (const Group* g : order) {
        if (shadowPass && !g->castShadows)
            break;  // the casters come first
        size_t n = shadowPass ? g->shadowed.size() : g->visible.size();
        if (n == 0)
            continue;
        const GpuBuffers& b = shadowPass ? g->mesh->shadow : g->mesh->full;
        glBindVertexArray(b.vao);
        // OpenGL ES 3.0 has no draw call with a first instance, so the attribute pointers are
        // moved to the group's start instead: first instance 3 means byte 3 * 80 = 240.
        size_t base = (shadowPass ? g->firstShadowed : g->firstVisible) * sizeof(Instance);
        // A mat4 attribute is fed as four vec4 columns at consecutive locations.
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + sizeof(glm::vec4) * i));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, team)));
        glDrawElementsInstanced(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(n));
    }
    glBindVertexArray(0);
}

void Renderer::Impl::appendBatchAsQuads(const UiBatch& b, const glm::mat4& place) {
    // A batch's indices count from its own first vertex, so they are shifted by the vertices
    // already present: after a batch of 4 vertices, the next one's index 0 becomes 4.
    auto base = static_cast<uint32_t>(quadVerts.size());
    for (const UiVertex& v : b.vertices())
        quadVerts.push_back({glm::vec3(place * glm::vec4(v.position, 0.0f, 1.0f)), v.uv, v.color});
    for (uint32_t i : b.indices())
        quadIndices.push_back(base + i);
}

// Draws whatever quadVerts and quadIndices hold, in index order. render fills them twice, first
// for the quads in the world and then for the interface. On return blending is off and depth
// writes are on, but the depth test stays as asked for.
void Renderer::Impl::drawQuads(const glm::mat4& transform, bool depthTest) {
    if (quadIndices.empty())
        return;
    glUseProgram(quad);
    glUniformMatrix4fv(glGetUniformLocation(quad, "uTransform"), 1, GL_FALSE,
                       glm::value_ptr(transform));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glUniform1i(glGetUniformLocation(quad, "uAtlas"), 0);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVerts.size() * sizeof(QuadVertex)),
                 quadVerts.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(quadIndices.size() * sizeof(uint32_t)), quadIndices.data(),
                 GL_STREAM_DRAW);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Translucent quads must not write depth, or the clear parts of one would cut holes into those
    // drawn after it at a greater depth. Drawing order decides the overlap instead.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: a quad of alpha 0.25
    // over 1 gives 0.25 + 0.75 = 1. With GL_SRC_ALPHA it would drop to 0.0625 + 0.75 = 0.8125.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadIndices.size()), GL_UNSIGNED_INT,
                   nullptr);
    glDisable(GL_BLEND);
    // glClear obeys the depth mask too, so leaving it off would keep the next frame's depth from
    // being cleared.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

// Returns null with the reason in `error` when init fails; the Impl is then destroyed and frees
// what had been made.
std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->init(error))
        return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// The next call with onlyIfChanged then draws even if its signature equals the stored one, which
// needs no reset of its own.
void Renderer::forgetLastFrame() {
    impl_->haveLast = false;
}

// Gathers and culls the scene, decides whether anything changed, then draws the shadow map, the
// meshes, the sky, the world quads and the interface in that order. With onlyIfChanged it may
// return before drawing, so whatever decides the picture has to be worked out ahead of that test.
FrameStats Renderer::render(Engine& engine, glm::ivec2 pixels, double seconds, bool onlyIfChanged) {
    Impl& r = *impl_;
    FrameStats stats;
    CanvasMapping mapping = CanvasMapping::fit(glm::vec2(pixels));

    // Empties the instance lists but keeps the groups, so their vectors and mesh pointers are used
    // again.
    for (auto& [key, g] : r.groups)
        g.instances.clear();
    r.worldTexts.clear();
    r.billboards.clear();
    r.light = nullptr;
    // Can upload a mesh seen for the first time, so GL is used here even in a frame that is then
    // skipped.
    for (GameObject* root : engine.liveRoots())
        r.collect(*root, seconds);

    // The camera sees the canvas box exactly as the reference screen; the rest of the window
    // shows more of the world around it.
    Camera* camera = Camera::main(engine);
    glm::mat4 view(1.0f), proj(1.0f);
    glm::vec3 eye(0.0f), forward(0, 0, 1);
    if (camera) {
        view = camera->viewMatrix();
        // Scaling clip x and y after the projection fits the camera's picture to the canvas box
        // without changing depth.
        glm::vec2 s = mapping.clipScale();
        proj = glm::scale(glm::mat4(1.0f), {s.x, s.y, 1.0f}) * camera->projectionMatrix();
        eye = camera->transform().position();
        forward = camera->transform().forward();
    }
    glm::mat4 viewProj = proj * view;

    // The sun and its shadow box, centred where the camera looks at the ground.
    glm::vec3 sunForward =
        r.light ? r.light->transform().forward() : glm::normalize(glm::vec3(-0.35f, -0.8f, 0.45f));
    glm::vec3 toSun = -glm::normalize(sunForward);
    float shadowSize = r.light ? r.light->shadowDistance : 160.0f;
    bool shadows = camera && (!r.light || r.light->shadows);
    glm::vec3 focus = eye + forward * 60.0f;
    // Looking down, the focus is where the view axis meets y = 0: from height 20 with forward.y =
    // -0.5 that is 40 units ahead. The cap of 400 keeps shallow views from pushing it far away,
    // and a nearly level or rising view keeps the point 60 units ahead.
    if (forward.y < -0.05f)
        focus = eye + forward * std::min(-eye.y / forward.y, 400.0f);
    // lookAt cannot build its axes when up is parallel to the view, so a sun almost overhead takes
    // z as up.
    glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Standing 200 units towards the sun with a depth range of 1 to 400, the light sees from 199
    // units before the focus to 200 beyond it.
    glm::mat4 lightView = glm::lookAt(focus + toSun * 200.0f, focus, up);
    // The default distance of 160 gives a half side of 80; a camera that sees less ground shrinks
    // it, which makes the shadow texels finer.
    float h = shadowSize * 0.5f;
    if (camera)
        h = std::min(h, shadowReach(glm::inverse(viewProj), eye, lightView, shadowSize));
    glm::mat4 lightViewProj = glm::ortho(-h, h, -h, h, 1.0f, 400.0f) * lightView;

    // Comes before the signature, which hashes the lists made here.
    r.cull(Frustum(viewProj), Frustum(lightViewProj), shadows);
    int shadowed = 0;
    for (const Impl::Group* g : r.order) {
        if (!g->visible.empty()) {
            ++stats.meshGroups;
            stats.meshInstances += static_cast<int>(g->visible.size());
        }
        shadowed += static_cast<int>(g->shadowed.size());
    }
    // The shadow pass runs only when a mesh is in view to receive shadows, so the casters are
    // counted under the same condition.
    stats.shadowInstances = shadows && stats.meshInstances > 0 ? shadowed : 0;

    r.uiBatch->clear();
    // The scale is set before the canvases are added, so that their texts are laid out with it.
    // The batch made here serves both the signature and the drawing at the end.
    r.uiBatch->setTextScale(
        engine.hasSettings() ? textScaleOf(engine.settings().getInt(kTextSizeKey)) : 1.0f);
    r.uiBatch->addCanvases(engine);
    stats.uiQuads = static_cast<int>(r.uiBatch->quadCount());
    if (onlyIfChanged) {
        // Everything the frame would draw, before it draws: the instances each pass sees, the
        // views, the sun, the billboards' and world texts' quads and places, the interface.
        Signature sig;
        sig.value(pixels);
        sig.value(camera != nullptr);
        sig.value(viewProj);
        sig.value(lightViewProj);
        sig.value(shadows);
        sig.value(toSun);
        // The light's direction, shadow switch and box are already hashed through toSun, shadows
        // and lightViewProj; these are the values that reach the mesh shader by themselves.
        if (r.light) {
            sig.value(r.light->color);
            sig.value(r.light->intensity);
            sig.value(r.light->ambient);
        }
        for (const Impl::Group* g : r.order) {
            // The address identifies the mesh, as elements of `meshes` do not move. If the groups'
            // map rehashes, the order of the groups may change, which costs one extra redraw and
            // nothing more.
            sig.value(g->mesh);
            sig.values(g->visible);
            sig.values(g->shadowed);
        }
        for (WorldText* t : r.worldTexts) {
            sig.value(t->transform().position());
            sig.value(t->color);
            sig.value(t->fontSize);
            sig.bytes(t->text.data(), t->text.size());
        }
        for (WorldBillboard* b : r.billboards) {
            sig.value(b->transform().position());
            r.batch->clear();
            r.batch->addTree(b->gameObject(), {{-100, -100}, {100, 100}},
                             groupStateOf(b->gameObject()), {{-1e6f, -1e6f}, {1e6f, 1e6f}});
            sig.values(r.batch->vertices());
        }
        sig.values(r.uiBatch->vertices());
        sig.values(r.uiBatch->indices());
        // Nothing has been cleared or drawn yet, so the caller's framebuffer keeps its contents.
        if (r.haveLast && sig.hash() == r.lastSignature) {
            stats.drawn = false;
            return stats;
        }
        r.lastSignature = sig.hash();
        r.haveLast = true;
    }

    GLint target = 0;  // the caller's framebuffer: the window's, or a capture's
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    if (stats.meshInstances + shadowed > 0)
        r.uploadInstances();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (shadows && stats.meshInstances > 0) {  // cleared even with no caster in its box
        glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(r.depth);
        glUniformMatrix4fv(glGetUniformLocation(r.depth, "uLightViewProj"), 1, GL_FALSE,
                           glm::value_ptr(lightViewProj));
        // Depth pushed back by the slope keeps lit faces free of acne without lifting the
        // shadow off the foot of what casts it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        // Set again for this pass, because the light's transform can turn triangles the other way
        // from the camera's.
        glFrontFace(frontFace(lightViewProj));
        r.drawGroups(true);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glFrontFace(frontFace(viewProj));
    // Undoes the shadow pass, which bound its own framebuffer and set the viewport to the shadow
    // map's size.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, pixels.x, pixels.y);
    glClearColor(0.09f, 0.11f, 0.16f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const glm::vec3 zenith{0.27f, 0.50f, 0.85f}, horizon{0.74f, 0.85f, 0.95f},
        ground{0.42f, 0.52f, 0.40f};

    if (camera && stats.meshInstances > 0) {  // without a camera only the interface shows
        GLuint p = r.mesh;
        glUseProgram(p);
        auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
        glUniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(u("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glm::vec3 sunColor = r.light ? glm::vec3(r.light->color) * r.light->intensity
                                     : glm::vec3(1.0f, 0.96f, 0.88f);
        glm::vec3 ambient = r.light ? glm::vec3(r.light->ambient) : glm::vec3(0.42f, 0.47f, 0.56f);
        glUniform3fv(u("uToSun"), 1, glm::value_ptr(toSun));
        glUniform3fv(u("uSunColor"), 1, glm::value_ptr(sunColor));
        glUniform3fv(u("uAmbient"), 1, glm::value_ptr(ambient));
        glUniform3f(u("uSkyTint"), 1.0f, 1.05f, 1.15f);
        glUniform3fv(u("uFogColor"), 1, glm::value_ptr(horizon));
        glUniform3fv(u("uCamera"), 1, glm::value_ptr(eye));
        float far = camera ? camera->farClipPlane : 1000.0f;
        // With a far plane of 1000, fog starts at 350 and is full at 900; at a distance of 625 it
        // is half, so 0.5 * 0.85 = 0.425 of the horizon colour is mixed in.
        glUniform1f(u("uFogStart"), far * 0.35f);
        glUniform1f(u("uFogEnd"), far * 0.9f);
        glUniform1f(u("uShadowOn"), shadows ? 1.0f : 0.0f);
        // The shadow map takes unit 1. Unit 0 is made active again afterwards, as it is the one
        // used for the atlas.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
        glUniform1i(u("uShadow"), 1);
        r.drawGroups(false);
        glActiveTexture(GL_TEXTURE0);
    }
    // The sky triangle and the quads are drawn whichever way they wind.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);

    // The sky last among the opaque things, at the far plane: only uncovered pixels pay for it.
    if (camera) {
        glDisable(GL_CULL_FACE);
        // The sky writes no depth, so the quads that follow are tested against the meshes alone.
        glDepthMask(GL_FALSE);
        glUseProgram(r.sky);
        glm::mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(glGetUniformLocation(r.sky, "uInvViewProj"), 1, GL_FALSE,
                           glm::value_ptr(inv));
        glUniform3fv(glGetUniformLocation(r.sky, "uZenith"), 1, glm::value_ptr(zenith));
        glUniform3fv(glGetUniformLocation(r.sky, "uHorizon"), 1, glm::value_ptr(horizon));
        glUniform3fv(glGetUniformLocation(r.sky, "uGround"), 1, glm::value_ptr(ground));
        // The shader makes its corners from gl_VertexID, so the vertex array bound here has no
        // attributes.
        glBindVertexArray(r.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    // Billboards and world texts face the camera, drawn far to near over the scene.
    r.quadVerts.clear();
    r.quadIndices.clear();
    if (camera) {
        glm::vec3 right = camera->transform().right(), camUp = camera->transform().up();
        struct Item {
            float distance;
            GameObject* object;
            WorldText* text;
            WorldBillboard* billboard;
        };
        // Keeps its capacity from frame to frame, so it has to be cleared before each use.
        thread_local std::vector<Item> items;
        items.clear();
        for (WorldText* t : r.worldTexts)
            items.push_back(
                {glm::length(t->transform().position() - eye), &t->gameObject(), t, nullptr});
        for (WorldBillboard* b : r.billboards)
            items.push_back(
                {glm::length(b->transform().position() - eye), &b->gameObject(), nullptr, b});
        // Blending needs the farthest first, since the quads write no depth that could sort them
        // out. Distances are taken to each object's position, before a billboard's height is
        // added.
        std::sort(items.begin(), items.end(),
                  [](const Item& a, const Item& b) { return a.distance > b.distance; });
        for (const Item& it : items) {
            r.batch->clear();
            float unitsPerPixel = kWorldTextUnitsPerPixel;
            glm::vec3 at = it.object->transform().position();
            if (it.text) {
                float size = static_cast<float>(it.text->fontSize);
                // The box is centred on the origin so that the text is centred on its object. At
                // size 40 it is 1600 pixels wide and 80 high, and one font size measures 40 * 0.05
                // = 2 world units.
                ScreenRect box{{-size * 20, -size}, {size * 20, size}};
                r.batch->addText(it.text->text, size, TextAlignment::Center, box, it.text->color,
                                 box);
            } else {
                const WidgetRect* rect = it.object->getComponent<WidgetRect>();
                // The tree is laid out around the origin at its own size, or 40 by 6 pixels if the
                // object has no WidgetRect.
                glm::vec2 size = rect ? rect->sizeDelta() : glm::vec2(40, 6);
                ScreenRect box{-size * 0.5f, size * 0.5f};
                r.batch->addTree(*it.object, box, groupStateOf(*it.object),
                                 {{-1e6f, -1e6f}, {1e6f, 1e6f}});
                // 20 pixels per unit makes a pixel 0.05 units wide. The floor of 0.001 avoids
                // dividing by zero.
                unitsPerPixel = 1.0f / std::max(it.billboard->pixelsPerUnit, 0.001f);
                at.y += it.billboard->height;
            }
            glm::mat4 place(1.0f);
            // The columns map widget x to the camera's right and y to its up, so the quads lie
            // parallel to the screen. At 0.05 units per pixel, the point (10, 0) lands half a unit
            // to the right of `at`.
            place[0] = glm::vec4(right * unitsPerPixel, 0);
            place[1] = glm::vec4(camUp * unitsPerPixel, 0);
            place[2] = glm::vec4(glm::cross(right, camUp), 0);
            place[3] = glm::vec4(at, 1);
            r.appendBatchAsQuads(*r.batch, place);
        }
        // A quad is two triangles, hence six indices.
        stats.billboardQuads = static_cast<int>(r.quadIndices.size() / 6);
        // The depth test hides what lies behind a mesh, although the quads leave no depth of their
        // own.
        r.drawQuads(viewProj, true);
    }

    // The interface, in canvas pixels placed in the canvas box.
    r.quadVerts.clear();
    r.quadIndices.clear();
    r.appendBatchAsQuads(*r.uiBatch, glm::mat4(1.0f));
    glm::vec2 lo = mapping.canvasToWindowBottomUp({0, 0});
    glm::vec2 hi = mapping.canvasToWindowBottomUp(kReferenceCanvasSize);
    // Read from right to left: canvas pixels are scaled to the box's size in the window, moved to
    // its lower left corner and then mapped to clip space. If the box ran from (0, 60) to (1920,
    // 1140) for a canvas of 1920 by 1080, the scale would be 1 and the canvas origin would land at
    // (0, 60).
    glm::mat4 toClip = glm::ortho(0.0f, mapping.window.x, 0.0f, mapping.window.y, -1.0f, 1.0f) *
                       glm::translate(glm::mat4(1.0f), {lo, 0}) *
                       glm::scale(glm::mat4(1.0f), {(hi - lo) / kReferenceCanvasSize, 1});
    // No depth test: the interface covers the world whatever depth the meshes left.
    r.drawQuads(toClip, false);
    glEnable(GL_DEPTH_TEST);
    return stats;
}

}  // namespace kw
