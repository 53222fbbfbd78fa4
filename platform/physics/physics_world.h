// The physics world: every live collider binned in a spatial grid, the overlap and ray queries
// the units and the pointer use, and the trigger events of the frame's trigger phase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/shapes.h"
#include "platform/physics/spatial_grid.h"

namespace kw {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct PhysicsSettings {
    // Units are about a world unit wide and scan 5 to 40 units around them: a 10-unit cell keeps
    // a unit in one to four cells and a 10-unit scan within about nine.
    float cellSize = 10.0f;
    // Whether overlap and ray queries find trigger volumes too.
    bool queriesHitTriggers = true;
    // A body whose bounds cover more cells than this (the ground, a wall) is kept out of the
    // cells and tested by every query instead.
    int maxCellsPerBody = 64;
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

// The runtime makes one world per engine and adds it with engine.addSystem(world). Colliders
// join it when they are enabled on an active object (those enabled before the world was added
// are taken in at its first query or trigger check), and leave it when disabled, deactivated or
// destroyed. A collider whose destruction, or its object's or an ancestor's, has been requested
// this frame is skipped by every query at once, though it leaves only in the destruction phase.
//
// Bounds are refreshed lazily, before a query or the trigger check: every collider whose world
// matrix, shape fields, layer or trigger flag changed is re-binned. The pass runs at the first
// query of each frame and again whenever any transform has changed since the last pass, so a
// query always sees the positions of its moment, and queries between moves cost only the cells
// they touch.
//
// Results come in creation order of the colliders (Collider::creationOrder), whatever the cells,
// slots or memory layout. Pointers in results are valid until the frame's destruction phase;
// keep a Ref<Collider> beyond that. Queries allocate nothing once the caller's output vector is
// warm; the world's own buffers grow only when colliders join or a cell holds more bodies than
// it ever has.
class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& settings() const { return settings_; }

    // Every collider on the given layers whose shape overlaps the sphere (touching counts).
    // Replaces the contents of `out`; returns the count.
    size_t overlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                         uint32_t layerMask = kAllLayers);
    // Same for a box with half extents along the axes of `rotation`.
    size_t overlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                      std::vector<Collider*>& out, uint32_t layerMask = kAllLayers);

    // The nearest collider along the ray within `maxDistance`; on equal distances, the one
    // created first. A ray starting inside a shape hits it at distance 0.
    bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = kAllLayers);
    // Every collider the ray hits within `maxDistance`, in creation order.
    size_t raycastAll(const Ray& ray, float maxDistance, std::vector<RaycastHit>& out,
                      uint32_t layerMask = kAllLayers);
    // The nearest collider under a screen point (pixels, origin bottom left) as `camera` shows
    // it, up to the camera's far clip plane.
    bool raycastFromScreen(const Camera& camera, glm::vec2 screenPoint, RaycastHit& hit,
                           uint32_t layerMask = kAllLayers);

    // Brings every collider's bounds up to date now; queries do it themselves when needed.
    void refresh();

    // For every trigger collider and non-trigger collider on another object whose shapes overlap
    // now but did not at the previous check, calls onTriggerEnter(other) on each enabled
    // component of the trigger's object: triggers in creation order, then bodies in creation
    // order. Pairs that overlapped at the previous check and no longer do call onTriggerExit on
    // the trigger object's TriggerExitListener components first, in the same order. A pair whose
    // trigger or body is destroyed, disabled or deactivated gets no call.
    void onTriggers(Engine& engine) override;

    size_t colliderCount() const { return liveProxies_; }
    // Counters for tests and benchmarks: passes that re-checked the bounds of every collider
    // (one per query that followed a transform change), overlap queries, and the colliders
    // those queries returned.
    uint64_t refreshPasses() const { return refreshPasses_; }
    uint64_t overlapQueries() const { return overlapQueries_; }
    uint64_t overlapResults() const { return overlapResults_; }
    // How many trigger-body pairs overlapped at the last check.
    size_t overlappingPairs() const { return pairs_.size(); }

private:
    friend class Collider;

    // Per proxy, three arrays by id: Hot (bounds and filters, read by rays and for bodies too
    // large for the cells), Body (read by every query for a candidate near it), Proxy (the rest,
    // read by the refresh). The grid's entries carry their own copy of bounds and filters.
    struct Hot {
        Aabb bounds;
        uint32_t stamp = 0;  // last ray that looked at this proxy
        uint32_t layerBit = 0;
        bool trigger = false;
        bool live = false;  // false when the slot is free
    };
    struct Proxy {
        Collider* collider = nullptr;  // null when the slot is free
        uint64_t order = 0;
        bool oversized = false;
        bool binned = false;
        ColliderShapeFields fields;
        glm::mat4 matrix{0.0f};
        CellRange cells;
    };
    struct Body {
        WorldShape shape;
        Collider* collider = nullptr;
        uint32_t rank = 0;  // place in ordered_
    };
    struct Placed {
        uint32_t id;
        Collider* collider;
    };
    struct Pair {
        uint64_t trigger = 0, body = 0;  // creation orders, the pair's identity
        Ref<Collider> triggerRef, bodyRef;
        bool operator==(const Pair& o) const { return trigger == o.trigger && body == o.body; }
        bool operator<(const Pair& o) const {
            return trigger != o.trigger ? trigger < o.trigger : body < o.body;
        }
    };
    struct Event {
        Ref<Collider> trigger, body;
    };
    // Calls call(component, body) for each enabled component of the trigger's object while both
    // colliders can be found; false if none was called for that reason.
    template <class Call>
    bool deliver(const Event& event, Call&& call);

    void add(Collider& collider);
    void remove(Collider& collider);
    void adoptExisting();
    void update(uint32_t id, bool force);
    void unbin(uint32_t id);
    void bin(uint32_t id);
    GridEntry entryOf(uint32_t id) const;
    void setTrigger(uint32_t id, bool trigger);
    void ensureFresh();
    uint32_t nextStamp();
    static bool findable(const Collider& c);
    bool accepts(const Hot& h, uint32_t layerMask) const;
    // Marks a hit; emitMarked then lists the marked colliders in creation order and clears them,
    // forEachMarked calls each(const Placed&) for them in that order and clears them.
    void mark(uint32_t rank);
    void emitMarked(std::vector<Collider*>& out);
    template <class Each>
    void forEachMarked(Each&& each);
    void rerank(size_t from);
    // Calls visit(id) once for every proxy on the layers whose bounds overlap `bounds` on the
    // ground plane (height is left to the caller's exact test).
    template <class Visit>
    void forEachNear(const Aabb& bounds, uint32_t layerMask, bool withTriggers, Visit&& visit);
    template <class Visit>
    void forEachAlongRay(const Ray& ray, float maxDistance, uint32_t stamp, Visit&& visit);
    size_t overlapShape(const WorldShape& shape, std::vector<Collider*>& out, uint32_t layerMask);

    Engine& engine_;
    PhysicsSettings settings_;
    SpatialGrid grid_;
    std::vector<Hot> hot_;
    std::vector<Body> bodies_;
    std::vector<Proxy> proxies_;
    std::vector<uint32_t> freeProxies_;
    std::vector<uint32_t> oversized_;
    std::vector<uint32_t> triggers_;  // trigger proxies in creation order
    size_t liveProxies_ = 0;
    uint32_t stamp_ = 0;
    bool adopted_ = false;
    bool structureChanged_ = true;
    uint64_t refreshedChanges_ = 0;
    int64_t refreshedFrame_ = -1;
    uint64_t refreshPasses_ = 0;
    uint64_t overlapQueries_ = 0;
    uint64_t overlapResults_ = 0;

    std::vector<Pair> pairs_;  // overlapping at the last check, sorted
    std::vector<Pair> current_;
    // Live proxies in creation order, and one bit per place: a query marks its hits here and
    // reads them back in order, which costs a word per 64 colliders instead of a sort.
    std::vector<Placed> ordered_;
    std::vector<uint64_t> marks_;
    size_t firstMarked_ = SIZE_MAX, lastMarked_ = 0;
    std::vector<Event> entered_, exited_;
};

}  // namespace kw
