// The physics world: binning colliders in the grid, keeping bounds fresh, the queries and the
// trigger check.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

Aabb inflated(Aabb b, float by) {
    b.min -= by;
    b.max += by;
    return b;
}

bool normalized(const Ray& ray, Ray& out) {
    // The negated comparison also rejects a NaN length. Dividing by the length makes every later
    // ray parameter a distance in world units; on failure `out` is left alone.
    float len = glm::length(ray.direction);
    if (!(len > 1e-12f) || !std::isfinite(len))
        return false;
    out.origin = ray.origin;
    out.direction = ray.direction / len;
    return true;
}

// Whether a body with these bounds lies wholly inside the shape, so that it overlaps without
// the exact test: cheap for a box (the bounds' enclosing ball against the box's own axes), and
// a trigger over the whole ground encloses nearly every unit on it.
bool encloses(const WorldShape& shape, const Aabb& bounds) {
    if (shape.kind != CollisionShapeKind::Box)
        return false;
    // Against a box with half extents of 50, bounds with half size (0.5, 1, 0.5) have a reach of
    // about 1.22, so their centre must lie within 48.78 of the box centre on each box axis. A
    // false result doesn't mean the two are apart; the caller still has to run the exact test.
    const glm::vec3 centre = (bounds.min + bounds.max) * 0.5f;
    const float reach = glm::length(bounds.max - centre);
    const glm::vec3 local = glm::transpose(shape.axes) * (centre - shape.center);
    return glm::all(glm::lessThanEqual(glm::abs(local) + reach, shape.halfExtents));
}

bool byCreation(const Collider* a, const Collider* b) {
    return a->creationOrder() < b->creationOrder();
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine), settings_(settings), grid_(settings.cellSize) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders may outlive the world. Clearing their back pointers keeps their destructors and
    // onDisable() from calling into a world that is gone.
    engine_.removeSystem(*this);
    for (const Proxy& p : proxies_)
        if (p.collider)
            p.collider->world_ = nullptr;
}

// ---- membership and binning ----------------------------------------------------------------

bool PhysicsWorld::findable(const Collider& c) {
    // This is asked again at each use and not cached in Hot, because handlers can change the
    // answer in the middle of a trigger phase.
    if (!c.isActiveAndEnabled())
        return false;
    // Destroying an object takes its children with it at the frame's end.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().isPendingDestroy())
            return false;
    return true;
}

bool PhysicsWorld::accepts(const Hot& h, uint32_t layerMask) const {
    // Rays need this filter because forEachAlongRay() hands over bodies unfiltered; forEachNear()
    // applies the layer and trigger tests itself.
    return h.live && (h.layerBit & layerMask) != 0 && (settings_.queriesHitTriggers || !h.trigger);
}

void PhysicsWorld::add(Collider& c) {
    if (c.world_)
        return;
    uint32_t id;
    // hot_, bodies_ and proxies_ grow together, so one id indexes all three. A reused slot is
    // reset below, which leaves nothing of its former collider, its stamp included.
    if (!freeProxies_.empty()) {
        id = freeProxies_.back();
        freeProxies_.pop_back();
    } else {
        id = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
        hot_.emplace_back();
        bodies_.emplace_back();
    }
    Proxy& p = proxies_[id];
    p = Proxy{};
    p.collider = &c;
    p.order = c.order_;
    hot_[id] = Hot{};
    hot_[id].live = true;
    bodies_[id] = Body{};
    bodies_[id].collider = &c;
    // A collider can join long after it was created, for example when it is enabled again, so its
    // place is searched for: order 3 goes between 2 and 5. The place is kept as an index because
    // the insertion can invalidate the iterator.
    auto at = std::lower_bound(
        ordered_.begin(), ordered_.end(), p.order,
        [this](const Placed& other, uint64_t order) { return proxies_[other.id].order < order; });
    size_t place = static_cast<size_t>(at - ordered_.begin());
    ordered_.insert(at, {id, &c});
    rerank(place);
    // One bit per collider, rounded up to whole words: 65 colliders need (65 + 63) / 64 = 2. The
    // marks are all zero between queries, so resizing loses nothing.
    marks_.resize((ordered_.size() + 63) / 64, 0);
    c.world_ = this;
    c.proxy_ = id;
    ++liveProxies_;
    // Forced, because the slot holds only default values and has to be binned whatever they
    // compare to.
    update(id, true);
    // Fields set right after addComponent, once the collider has joined, are seen by the next
    // refresh.
    structureChanged_ = true;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this)
        return;
    uint32_t id = c.proxy_;
    // The proxy must leave the cells and the trigger list while its stored cells and flags still
    // describe where it is. Pairs that name this collider stay in pairs_ until the next trigger
    // check drops them.
    unbin(id);
    setTrigger(id, false);
    size_t place = bodies_[id].rank;
    ordered_.erase(ordered_.begin() + static_cast<std::ptrdiff_t>(place));
    rerank(place);
    proxies_[id].collider = nullptr;
    hot_[id].live = false;
    freeProxies_.push_back(id);
    c.world_ = nullptr;
    --liveProxies_;
}

// Each proxy's rank must equal its index in ordered_, since mark() turns ranks into bits and
// forEachMarked() turns bits back into places. An insertion or erasure shifts only the entries
// from that place on.
void PhysicsWorld::rerank(size_t from) {
    for (size_t i = from; i < ordered_.size(); ++i)
        bodies_[ordered_[i].id].rank = static_cast<uint32_t>(i);
}

void PhysicsWorld::adoptExisting() {
    // Colliders enabled before the world joined the engine did not find it; take them in now.
    bool joined = engine_.system<PhysicsWorld>() == this;
    // Depth-first walk with an explicit stack. An inactive object is skipped along with its whole
    // subtree. The order of the walk doesn't matter, because add() sorts by creation order.
    std::vector<GameObject*> stack = engine_.liveRoots();
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy())
            continue;
        for (const auto& c : o->components())
            if (auto* collider = dynamic_cast<Collider*>(c.get()))
                if (!collider->world_ && collider->isActiveAndEnabled())
                    add(*collider);
        for (int i = 0; i < o->childCount(); ++i)
            stack.push_back(o->child(i));
    }
    // Stays false while the engine doesn't hand out this world, since onEnable() can't find it
    // then; each refresh repeats the scan until it does.
    adopted_ = joined;
}

void PhysicsWorld::unbin(uint32_t id) {
    Proxy& p = proxies_[id];
    if (!p.binned)
        return;
    // Relies on the `oversized` and `cells` values the proxy was binned with, so update() must
    // call this before overwriting them. The order of oversized_ carries no meaning, so the last
    // element can fill the gap.
    if (p.oversized) {
        auto it = std::find(oversized_.begin(), oversized_.end(), id);
        *it = oversized_.back();
        oversized_.pop_back();
    } else {
        grid_.remove(id, p.cells);
    }
    p.binned = false;
}

GridEntry PhysicsWorld::entryOf(uint32_t id) const {
    // Bounds, layer, trigger flag and cells must be current before this copy is made;
    // forEachNear() filters on the copy and doesn't look at Hot for bodies in cells.
    const Hot& h = hot_[id];
    const CellRange& cells = proxies_[id].cells;
    return {h.bounds.min.x, h.bounds.min.z, h.bounds.max.x, h.bounds.max.z, cells.x0, cells.z0, id,
            h.layerBit,     h.trigger};
}

void PhysicsWorld::bin(uint32_t id) {
    Proxy& p = proxies_[id];
    if (p.oversized)
        oversized_.push_back(id);
    else
        grid_.insert(entryOf(id), p.cells);
    p.binned = true;
}

void PhysicsWorld::setTrigger(uint32_t id, bool trigger) {
    Hot& h = hot_[id];
    // Comparing with the stored flag keeps an id from entering triggers_ twice, or being erased
    // when it isn't there. The flag therefore changes last.
    if (trigger == h.trigger)
        return;
    if (trigger) {
        uint64_t order = proxies_[id].order;
        auto at =
            std::lower_bound(triggers_.begin(), triggers_.end(), order,
                             [this](uint32_t t, uint64_t o) { return proxies_[t].order < o; });
        triggers_.insert(at, id);
    } else {
        triggers_.erase(std::find(triggers_.begin(), triggers_.end(), id));
    }
    h.trigger = trigger;
}

// Recomputes the shape, bounds and cells of one proxy if its inputs differ from the stored copies.
// Without `force` an unchanged collider costs only the comparison, which is what makes refresh()
// over all of them affordable.
void PhysicsWorld::update(uint32_t id, bool force) {
    Proxy& p = proxies_[id];
    Hot& h = hot_[id];
    const Collider& c = *p.collider;
    const glm::mat4& m = c.transform().localToWorld();
    ColliderShapeFields fields = c.shapeFields();
    uint32_t layerBit = c.layerBit();
    bool trigger = c.isTrigger;
    if (!force && m == p.matrix && fields == p.fields && layerBit == h.layerBit &&
        trigger == h.trigger)
        return;
    setTrigger(id, trigger);
    p.matrix = m;
    p.fields = fields;
    h.layerBit = layerBit;
    bodies_[id].shape = c.worldShape(m);
    h.bounds = boundsOf(bodies_[id].shape);
    CellRange cells = grid_.rangeOf(h.bounds);
    // With 10-unit cells and the default limit of 64, a ground of 90 by 90 units covers at least
    // 81 cells and is oversized.
    bool oversized = cells.cellCount() > settings_.maxCellsPerBody;
    // A body that moved within the same cells has its entries rewritten in place. An oversized one
    // needs nothing more, because queries read its bounds straight from Hot.
    if (p.binned && oversized == p.oversized && (oversized || cells == p.cells)) {
        if (!oversized)
            grid_.update(entryOf(id), p.cells);
        return;
    }
    // The old cells have to be left before the new range is stored, or unbin() would look in the
    // wrong ones.
    unbin(id);
    p.cells = cells;
    p.oversized = oversized;
    bin(id);
}

void PhysicsWorld::refresh() {
    if (!adopted_)
        adoptExisting();
    ++refreshPasses_;
    for (uint32_t id = 0; id < proxies_.size(); ++id)
        if (hot_[id].live)
            update(id, false);
    // ensureFresh() compares against these values to decide whether the next query can skip the
    // pass.
    refreshedChanges_ = Transform::changeCount();
    refreshedFrame_ = static_cast<int64_t>(engine_.clock().frameCount);
    structureChanged_ = false;
}

void PhysicsWorld::ensureFresh() {
    // Nothing can have moved while no transform has changed; shape-field edits are caught by
    // the first query of each frame.
    if (adopted_ && !structureChanged_ && refreshedChanges_ == Transform::changeCount() &&
        refreshedFrame_ == static_cast<int64_t>(engine_.clock().frameCount))
        return;
    refresh();
}

uint32_t PhysicsWorld::nextStamp() {
    // Zero means that no ray has looked at the proxy. When the counter wraps around, all stamps
    // are cleared and counting restarts at 1, so an old stamp can't pass for the current one.
    if (++stamp_ == 0) {
        for (Hot& h : hot_)
            h.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

// ---- traversal -----------------------------------------------------------------------------

template <class Visit>
void PhysicsWorld::forEachNear(const Aabb& bounds, uint32_t layerMask, bool withTriggers,
                               Visit&& visit) {
    // Oversized bodies are in no cell and are tested one by one. Free slots need no check here, as
    // remove() has already unbinned them.
    for (size_t i = 0; i < oversized_.size(); ++i) {
        uint32_t id = oversized_[i];
        const Hot& h = hot_[id];
        if ((h.layerBit & layerMask) && (withTriggers || !h.trigger) && h.bounds.overlaps(bounds))
            visit(id);
    }
    CellRange r = grid_.rangeOf(bounds);
    const CellRange& ext = grid_.extent();
    // Clamped to the cells that exist, so a huge query doesn't loop over empty space. The clamped
    // corner also serves the duplicate test below.
    r.x0 = std::max(r.x0, ext.x0);
    r.z0 = std::max(r.z0, ext.z0);
    r.x1 = std::min(r.x1, ext.x1);
    r.z1 = std::min(r.z1, ext.z1);
    for (int z = r.z0; z <= r.z1; ++z)
        for (int x = r.x0; x <= r.x1; ++x) {
            const std::vector<GridEntry>* entries = grid_.cell(x, z);
            if (!entries)
                continue;
            // For a body in cells 2 to 4 along x and a query over 3 to 6, max(2, 3) = 3, so only
            // column 3 reports it; z works the same way. `visit` must not change the grid while
            // these entries are being walked.
            for (const GridEntry& e : *entries) {
                // One branch for the whole test: which entries pass is unpredictable.
                bool near = (e.maxX >= bounds.min.x) & (e.minX <= bounds.max.x) &
                            (e.maxZ >= bounds.min.z) & (e.minZ <= bounds.max.z) &
                            ((e.layerBit & layerMask) != 0) & (withTriggers | !e.trigger);
                if (!near)
                    continue;
                // A body over several cells is reported from the first cell it shares with the
                // query, so each comes once without marking it.
                if (std::max(e.cellX, r.x0) != x || std::max(e.cellZ, r.z0) != z)
                    continue;
                visit(e.id);  // height is left to the exact test
            }
        }
}

// Walks the grid's cells in the order the ray crosses them (on the ground plane), from the ray's
// start to `maxDistance` or the edge of the cells that exist. `visit(id)` returns the distance
// beyond which nothing more is wanted; cells entered beyond it are not visited.
template <class Visit>
void PhysicsWorld::forEachAlongRay(const Ray& ray, float maxDistance, uint32_t stamp,
                                   Visit&& visit) {
    float limit = maxDistance;
    // Oversized bodies go first. A hit on one, such as the ground, lowers the limit and can end
    // the cell walk early.
    for (size_t i = 0; i < oversized_.size(); ++i) {
        uint32_t id = oversized_[i];
        hot_[id].stamp = stamp;
        limit = std::min(limit, visit(id));
    }
    const CellRange& ext = grid_.extent();
    if (ext.cellCount() == 0)
        return;
    const float cs = grid_.cellSize();
    const float o[2] = {ray.origin.x, ray.origin.z};
    // The ray's 3D direction is used without normalizing it again on the plane, so the parameters
    // below remain 3D distances and can be compared with what `visit` returns.
    const float d[2] = {ray.direction.x, ray.direction.z};
    const float lo[2] = {ext.x0 * cs, ext.z0 * cs};
    // The last cell reaches to the start of the one after it: cells 0 to 3 of size 10 span 0 to
    // 40.
    const float hi[2] = {(ext.x1 + 1) * cs, (ext.z1 + 1) * cs};
    // Clips the ray to the rectangle of existing cells, one axis at a time. From x = -20 along +x,
    // a rectangle from 0 to 40 gives t0 = 20 and t1 = 60, unless the limit is lower.
    float t0 = 0.0f, t1 = limit;
    for (int k = 0; k < 2; ++k) {
        // Parallel to this pair of edges: the ray is either between them for its whole length or
        // misses the cells altogether.
        if (std::abs(d[k]) < 1e-12f) {
            if (o[k] < lo[k] || o[k] > hi[k])
                return;
            continue;
        }
        float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return;
    }
    glm::vec3 start = ray.at(t0);
    // Rounding at the entry point can land just outside the rectangle, so the start cell is
    // clamped back into it.
    int cell[2] = {std::clamp(grid_.cellOf(start.x), ext.x0, ext.x1),
                   std::clamp(grid_.cellOf(start.z), ext.z0, ext.z1)};
    int step[2];
    float tNext[2], tDelta[2];
    for (int k = 0; k < 2; ++k) {
        step[k] = d[k] > 1e-12f ? 1 : (d[k] < -1e-12f ? -1 : 0);
        if (step[k] == 0) {
            tNext[k] = INFINITY;
            tDelta[k] = INFINITY;
        } else {
            // tNext is the distance to the next cell edge on this axis and tDelta the distance
            // between edges. From x = 3 with direction 0.5 and cells of 10, the edge at 10 is
            // reached at 14 and later ones every 20. A negative direction heads for the cell's
            // lower edge.
            float edge = static_cast<float>(cell[k] + (step[k] > 0 ? 1 : 0)) * cs;
            tNext[k] = (edge - o[k]) / d[k];
            tDelta[k] = cs / std::abs(d[k]);
        }
    }
    float entry = t0;
    for (;;) {
        // Cells are entered at growing distances, so nothing later can be closer. An entry equal
        // to the limit is still visited, which lets raycast() find a tie at the same distance.
        if (entry > limit)
            return;
        if (const std::vector<GridEntry>* ids = grid_.cell(cell[0], cell[1])) {
            for (const GridEntry& e : *ids) {
                Hot& h = hot_[e.id];
                // A body spanning several cells is met in each of them, but handed over once per
                // ray.
                if (h.stamp == stamp)
                    continue;
                h.stamp = stamp;
                limit = std::min(limit, visit(e.id));
            }
        }
        // A vertical ray stays in one cell.
        if (step[0] == 0 && step[1] == 0)
            return;
        // Crosses whichever edge comes first. When both are equally far, z is crossed first and x
        // follows at the same distance.
        int k = tNext[0] < tNext[1] ? 0 : 1;
        entry = tNext[k];
        cell[k] += step[k];
        tNext[k] += tDelta[k];
        if (entry > t1 || cell[0] < ext.x0 || cell[0] > ext.x1 || cell[1] < ext.z0 ||
            cell[1] > ext.z1)
            return;
    }
}

// ---- queries -------------------------------------------------------------------------------

size_t PhysicsWorld::overlapShape(const WorldShape& shape, std::vector<Collider*>& out,
                                  uint32_t layerMask) {
    ensureFresh();
    const bool ball = shape.kind == CollisionShapeKind::Sphere;
    // The margin keeps bodies that only just touch the shape from being dropped before the exact
    // test.
    Aabb bounds = inflated(boundsOf(shape), kContactSlop);
    forEachNear(bounds, layerMask, settings_.queriesHitTriggers, [&](uint32_t id) {
        const Body& body = bodies_[id];
        bool hit = ball ? ballOverlaps(shape.center, shape.radius, body.shape)
                        : overlaps(shape, body.shape);
        // The walk up the ancestors in findable() comes last, so only real hits pay for it.
        if (hit && findable(*body.collider))
            mark(body.rank);
    });
    emitMarked(out);
    ++overlapQueries_;
    overlapResults_ += out.size();
    return out.size();
}

void PhysicsWorld::mark(uint32_t rank) {
    size_t word = rank / 64;
    // Rank 130 sets bit 2 of word 2. Marking the same rank again changes nothing. The first and
    // last words touched bound what forEachMarked() has to scan.
    marks_[word] |= uint64_t{1} << (rank % 64);
    firstMarked_ = std::min(firstMarked_, word);
    lastMarked_ = std::max(lastMarked_, word);
}

template <class Each>
void PhysicsWorld::forEachMarked(Each&& each) {
    // SIZE_MAX in firstMarked_ means nothing is marked.
    if (firstMarked_ == SIZE_MAX)
        return;
    for (size_t w = firstMarked_; w <= lastMarked_; ++w) {
        // Takes the lowest set bit, then clears it with bits & (bits - 1): binary 1010 yields
        // places 1 and 3. Rising bits mean rising ranks, and so creation order.
        for (uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1)
            each(ordered_[w * 64 + static_cast<size_t>(__builtin_ctzll(bits))]);
        // Words are zeroed as they are read, since the next query relies on finding no old marks.
        // `each` must not add or remove colliders, which would shift the places.
        marks_[w] = 0;
    }
    firstMarked_ = SIZE_MAX;
    lastMarked_ = 0;
}

void PhysicsWorld::emitMarked(std::vector<Collider*>& out) {
    // Cleared even when nothing was marked, so a query without hits leaves no earlier results
    // behind.
    out.clear();
    forEachMarked([&out](const Placed& p) { out.push_back(p.collider); });
}

size_t PhysicsWorld::overlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                                   uint32_t layerMask) {
    // A negative radius counts as its magnitude, as it does for colliders in worldShape().
    return overlapShape(WorldShape::sphere(center, std::abs(radius)), out, layerMask);
}

size_t PhysicsWorld::overlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                std::vector<Collider*>& out, uint32_t layerMask) {
    return overlapShape(WorldShape::box(center, halfExtents, rotation), out, layerMask);
}

bool PhysicsWorld::raycast(const Ray& rayIn, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask) {
    hit = {};
    Ray ray;
    // The negated comparison turns away a NaN distance as well as a negative one; zero is allowed.
    // `hit` has already been reset, so a failed call leaves no old result in it.
    if (!normalized(rayIn, ray) || !(maxDistance >= 0.0f))
        return false;
    ensureFresh();
    bool found = false;
    float best = maxDistance;
    uint64_t bestOrder = 0;
    forEachAlongRay(ray, maxDistance, nextStamp(), [&](uint32_t id) {
        float t;
        // Passing `best` as the maximum distance lets the exact test discard shapes behind the
        // nearest hit so far.
        if (!accepts(hot_[id], layerMask) || !intersectRay(bodies_[id].shape, ray, best, t))
            return best;
        const Proxy& p = proxies_[id];
        // Bodies arrive in cell order, so equal distances are settled by creation order here.
        if (found && (t > best || (t == best && p.order > bestOrder)))
            return best;
        if (!findable(*p.collider))
            return best;
        found = true;
        best = t;
        bestOrder = p.order;
        hit.collider = p.collider;
        hit.distance = t;
        hit.point = ray.at(t);
        // The returned distance becomes the walk's limit: after a hit at 12, cells entered beyond
        // 12 are skipped.
        return best;
    });
    return found;
}

size_t PhysicsWorld::raycastAll(const Ray& rayIn, float maxDistance, std::vector<RaycastHit>& out,
                                uint32_t layerMask) {
    out.clear();
    Ray ray;
    if (!normalized(rayIn, ray) || !(maxDistance >= 0.0f))
        return 0;
    ensureFresh();
    forEachAlongRay(ray, maxDistance, nextStamp(), [&](uint32_t id) {
        float t;
        if (accepts(hot_[id], layerMask) && intersectRay(bodies_[id].shape, ray, maxDistance, t) &&
            findable(*proxies_[id].collider))
            out.push_back({proxies_[id].collider, ray.at(t), t});
        // Always the full distance, so a hit never shortens the walk and bodies behind it are
        // found too.
        return maxDistance;
    });
    // Hits were collected in the order of the walk. Creation orders are unique, so the sorted
    // result doesn't depend on the cells.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return byCreation(a.collider, b.collider);
    });
    return out.size();
}

bool PhysicsWorld::raycastFromScreen(const Camera& camera, glm::vec2 screenPoint, RaycastHit& hit,
                                     uint32_t layerMask) {
    return raycast(camera.screenPointToRay(screenPoint), camera.farClipPlane, hit, layerMask);
}

// ---- triggers ------------------------------------------------------------------------------

void PhysicsWorld::onTriggers(Engine&) {
    // The check has two stages. All overlaps are first collected from one refreshed state without
    // calling any handler, and only then are exits and enters delivered. This way handlers can't
    // disturb the lists while they are being walked.
    ensureFresh();
    current_.clear();
    entered_.clear();
    exited_.clear();
    // pairs_ is sorted, and current_ grows in the same order (triggers, then their bodies, in
    // creation order), so one cursor walks pairs_ once for all the triggers: a ground-sized
    // trigger that holds every unit costs a pass over them, not a sort and a search per unit.
    auto known = pairs_.begin();
    for (uint32_t tid : triggers_) {
        const Proxy& tp = proxies_[tid];
        if (!findable(*tp.collider))
            continue;
        const GameObject* owner = &tp.collider->gameObject();
        const WorldShape& shape = bodies_[tid].shape;
        // Passing false leaves other triggers out, so a pair always joins a trigger with a solid
        // body.
        forEachNear(inflated(hot_[tid].bounds, kContactSlop), kAllLayers, false, [&](uint32_t id) {
            if (!encloses(shape, hot_[id].bounds) && !overlaps(shape, bodies_[id].shape))
                return;
            const Collider* c = proxies_[id].collider;
            // Colliders on the trigger's own object never pair with it.
            if (&c->gameObject() != owner && findable(*c))
                mark(bodies_[id].rank);
        });
        forEachMarked([&](const Placed& body) {
            Pair pair{tp.order, proxies_[body.id].order, tp.collider, body.collider};
            // If pairs_ holds (1,5) and (1,7) and the trigger now overlaps 5 and 9, (1,5) matches,
            // while (1,9) moves the cursor past (1,7) and is recorded as entered. The second walk
            // below then finds (1,7) missing from current_.
            while (known != pairs_.end() && *known < pair)
                ++known;
            if (known == pairs_.end() || !(*known == pair))
                entered_.push_back({pair.triggerRef, pair.bodyRef});
            current_.push_back(std::move(pair));
        });
    }
    // A pair that no longer overlaps exits only if both of its colliders can still be found; one
    // that was destroyed, disabled or deactivated just drops out.
    auto still = current_.begin();
    for (const Pair& was : pairs_) {
        while (still != current_.end() && *still < was)
            ++still;
        if (still != current_.end() && *still == was)
            continue;
        Collider* trigger = was.triggerRef.get();
        Collider* body = was.bodyRef.get();
        if (trigger && body && findable(*trigger) && findable(*body))
            exited_.push_back({was.triggerRef, was.bodyRef});
    }
    // Swapped before any handler runs, so pairs_ already describes this check and the correction
    // for undelivered enters edits the new list.
    pairs_.swap(current_);

    for (size_t i = 0; i < exited_.size(); ++i)
        deliver(exited_[i], [](Component& c, Collider& body) {
            if (auto* listener = dynamic_cast<TriggerExitListener*>(&c))
                listener->onTriggerExit(body);
        });
    for (size_t i = 0; i < entered_.size(); ++i) {
        bool delivered =
            deliver(entered_[i], [](Component& c, Collider& body) { c.onTriggerEnter(body); });
        Collider* trigger = entered_[i].trigger.get();
        Collider* body = entered_[i].body.get();
        if (!delivered && trigger && body) {
            // Not told about it: let it enter when it is findable and inside at a later check.
            Pair pair{trigger->creationOrder(), body->creationOrder(), {}, {}};
            // Only the creation orders are compared, so a pair with empty references is enough for
            // the search. Erasing keeps pairs_ sorted, which the cursor of the next check depends
            // on.
            auto at = std::lower_bound(pairs_.begin(), pairs_.end(), pair);
            if (at != pairs_.end() && *at == pair)
                pairs_.erase(at);
        }
    }
    entered_.clear();
    exited_.clear();
}

// Handlers may disable, deactivate or destroy anything, add components and run queries; each
// call checks both colliders again, and the trigger's components are read by index.
template <class Call>
bool PhysicsWorld::deliver(const Event& event, Call&& call) {
    Collider* trigger = event.trigger.get();
    Collider* body = event.body.get();
    if (!trigger || !body)
        return false;
    bool delivered = false;
    GameObject& owner = trigger->gameObject();
    for (size_t k = 0; k < owner.components().size(); ++k) {
        // Checked before each component, because the previous handler may have disabled or
        // destroyed either collider. The remaining components then get no call.
        if (!findable(*trigger) || !findable(*body))
            break;
        // Set before looking at whether the component is enabled: an event that met only disabled
        // components still counts as delivered, and its enter isn't repeated while the overlap
        // lasts.
        delivered = true;
        Component* c = owner.components()[k].get();
        if (c->isActiveAndEnabled())
            call(*c, *body);
    }
    return delivered;
}

}  // namespace kw
