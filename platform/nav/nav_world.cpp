// The navigation system: building the mesh and crowd from the scene's surfaces, queries, and
// the order of the navigation phase.
#include "platform/nav/nav_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_world_impl.h"

namespace kw {

using namespace navdetail;

namespace {

// Avoidance settings by quality, from fewest to most velocity samples (about 11, 22, 45, 66
// per walking agent and crowd step).
void setAvoidanceLevels(dtCrowd& crowd) {
    // The copy starts from slot 0's own parameters, so every field not set here keeps the crowd's
    // default. Agents pick one of the four slots filled below by its index.
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        p.adaptiveDivs = levels[i][0];
        p.adaptiveRings = levels[i][1];
        p.adaptiveDepth = levels[i][2];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

}  // namespace

// Returns 0 both when the query fails and when no polygon lies within `ext`. `out` is written only
// on success, so callers must test the reference before reading it, and it stays in mesh space:
// ground at y = 0 is looked up at 0.125 with the default cell height.
dtPolyRef NavWorld::Impl::nearest(glm::vec3 world, glm::vec3 ext, glm::vec3& out) const {
    dtPolyRef ref = 0;
    float at[3];
    glm::vec3 p = toMesh(world);
    if (dtStatusFailed(query->findNearestPoly(ptr(p), ptr(ext), &filter, &ref, at)))
        return 0;
    if (ref)
        out = vec(at);
    return ref;
}

void NavWorld::Impl::collectGeometry(navdetail::Geometry& g, int& count) const {
    std::vector<NavSurface*> surfaces;
    for (GameObject* root : engine.liveRoots())
        root->getComponentsInChildren<NavSurface>(surfaces);
    // A face is flat enough when the y of its unit up vector is at least this cosine: 45 degrees
    // gives about 0.707, so a box tilted by 60 degrees (0.5) only blocks.
    const float minUp = std::cos(glm::radians(settings.maxSlopeDegrees));
    bool any = false;
    glm::vec3 lo(1e30f), hi(-1e30f);
    count = 0;
    for (NavSurface* s : surfaces) {
        if (!s->isActiveAndEnabled())
            continue;
        ++count;
        const Transform& t = s->transform();
        glm::vec3 h = s->size * 0.5f;
        glm::vec3 c[8];
        for (int i = 0; i < 8; ++i) {
            // Bit 0 of the corner number picks +x, bit 1 +y and bit 2 +z, so corner 6 is (-x, +y,
            // +z). The table of faces below relies on this numbering.
            glm::vec3 local =
                s->center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
            c[i] = t.transformPoint(local);
            lo = glm::min(lo, c[i]);
            hi = glm::max(hi, c[i]);
        }
        // The face table counts from the box's own first corner; the base shifts it into the
        // shared vertex list, by 16 for the third box.
        int base = static_cast<int>(g.verts.size() / 3);
        for (const glm::vec3& v : c)
            g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
        // Faces as corner quads; the first is the top (local +y).
        static const int faces[6][4] = {{2, 3, 7, 6}, {0, 4, 5, 1}, {0, 2, 6, 4},
                                        {1, 5, 7, 3}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        // The difference of two transformed points gives the box's up direction as it really
        // stands. A box turned upside down gets a negative y and no walkable face.
        glm::vec3 up = glm::normalize(t.transformPoint(s->center + glm::vec3(0, 1, 0)) -
                                      t.transformPoint(s->center));
        bool flat = s->size.y == 0;
        unsigned char topArea = 0;
        if (s->walkable && up.y >= minUp) {
            // Area 0 means solid but not walkable while the mesh is built, so surface areas 0-31
            // travel as 1-32. FlagProcess in navmesh_build.cpp takes the one off again; both must
            // change together.
            topArea = static_cast<unsigned char>(1 + std::clamp(s->area, 0, 31));
            any = true;
        }
        for (int f = 0; f < (flat ? 1 : 6); ++f) {
            unsigned char area = f == 0 ? topArea : 0;
            const int* q = faces[f];
            g.tris.insert(g.tris.end(), {base + q[0], base + q[1], base + q[2], base + q[0],
                                         base + q[2], base + q[3]});
            g.areas.insert(g.areas.end(), {area, area});
        }
    }
    // With blockers alone, or no surface, clearing the areas leaves no triangle to build from, and
    // the bounds stay unset. `count` still tells how many active surfaces were seen.
    if (!any) {
        g.areas.clear();
        return;
    }
    g.bmin = lo;
    g.bmax = hi;
}

// Agents leave while the crowd still exists. Obstacles just forget their tile reference and crowd
// index, since cache and crowd are dropped whole, and the wanted ones are queued again. The
// `queued` test keeps an obstacle from entering `changed` twice.
void NavWorld::Impl::unbuild() {
    warnedFull = false;
    for (NavAgent* a : agents) {
        leave(*a);
        a->state_.pendingAdd = true;
    }
    for (NavObstacle* o : obstacles) {
        NavObstacle::State& s = o->state_;
        s.applied = false;
        s.ref = 0;
        s.crowdIndex = -1;
        if (s.wanted && !s.queued) {
            s.queued = true;
            changed.push_back(o);
        }
    }
    carved = 0;
    standing = 0;
    // Crowd and query both point into the mesh, so they go before `tiled`, which owns it. Before
    // the first build all three are null, which the free functions accept.
    dtFreeCrowd(crowd);
    crowd = nullptr;
    dtFreeNavMeshQuery(query);
    query = nullptr;
    tiled.reset();
}

// The old mesh is dropped first, so a failed build leaves the world not ready instead of running
// on outdated ground.
bool NavWorld::Impl::build() {
    unbuild();
    auto begin = std::chrono::steady_clock::now();
    info = NavBuildInfo{};
    navdetail::Geometry geometry;
    collectGeometry(geometry, info.surfaces);
    std::string error;
    tiled = navdetail::buildTiledMesh(geometry, settings, error);
    if (tiled) {
        query = dtAllocNavMeshQuery();
        crowd = dtAllocCrowd();
        if (!query || dtStatusFailed(query->init(tiled->mesh, kQueryNodes)) || !crowd ||
            !crowd->init(std::max(1, settings.maxAgents), settings.maxAgentRadius, tiled->mesh)) {
            error = "cannot set up the crowd";
            // This also resets `tiled`, so the check below handles a failed crowd and a failed
            // mesh alike.
            unbuild();
        }
    }
    if (!tiled) {
        info.error = error;
        return false;
    }
    setAvoidanceLevels(*crowd);
    dtQueryFilter* crowdFilter = crowd->getEditableFilter(0);
    crowdFilter->setIncludeFlags(navdetail::kWalkFlag);
    // The crowd plans with its own filter and the queries with ours. Both get the same flags and
    // costs, or they would disagree about the best route. The crowd is new after each build, so
    // costs set earlier are applied again from `areaCosts`.
    for (int i = 0; i < 64; ++i) {
        filter.setAreaCost(i, areaCosts[i]);
        crowdFilter->setAreaCost(i, areaCosts[i]);
    }
    ++version;
    info.built = true;
    info.tilesX = tiled->tilesX;
    info.tilesZ = tiled->tilesZ;
    info.layers = tiled->layers;
    info.polygons = tiled->polygons;
    info.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return true;
}
NavWorld::NavWorld(Engine& engine, NavSettings settings)
    : impl_(std::make_unique<Impl>(engine, settings)) {
    std::fill(std::begin(impl_->areaCosts), std::end(impl_->areaCosts), 1.0f);
}

NavWorld::~NavWorld() {
    // The world does not own these components. Those still listed get a fresh state, so that none
    // keeps an index or reference into the crowd and mesh that are about to go.
    for (NavAgent* a : impl_->agents)
        a->state_ = NavAgent::State{};
    for (NavObstacle* o : impl_->obstacles)
        o->state_ = NavObstacle::State{};
}

void NavWorld::onSceneActivated(Engine&, Scene&) {
    // A scene without any active surface simply has no navigation, which is not worth an error.
    if (!rebuild() && impl_->info.surfaces > 0)
        log::error("navigation mesh not built: {}", impl_->info.error);
}

bool NavWorld::rebuild() {
    return impl_->build();
}

bool NavWorld::ready() const {
    return impl_->ready();
}

const NavBuildInfo& NavWorld::buildInfo() const {
    return impl_->info;
}

const NavSettings& NavWorld::settings() const {
    return impl_->settings;
}

uint64_t NavWorld::meshVersion() const {
    return impl_->version;
}

int NavWorld::agentsInCrowd() const {
    int n = 0;
    for (const NavAgent* a : impl_->agents)
        if (a->state_.crowdIndex >= 0)
            ++n;
    return n;
}

int NavWorld::obstaclesInMesh() const {
    return impl_->carved;
}

void NavWorld::setAreaCost(int area, float cost) {
    if (area < 0 || area > 31)
        return;
    // The cost is stored even when nothing is built yet; the next build hands it to the new crowd.
    impl_->areaCosts[area] = cost;
    impl_->filter.setAreaCost(area, cost);
    if (impl_->crowd)
        impl_->crowd->getEditableFilter(0)->setAreaCost(area, cost);
}

std::optional<glm::vec3> NavWorld::nearestPoint(glm::vec3 point) const {
    if (!ready())
        return std::nullopt;
    glm::vec3 out;
    if (!impl_->nearest(point, impl_->extents(), out))
        return std::nullopt;
    return impl_->toWorld(out);
}

bool NavWorld::pathExists(glm::vec3 from, glm::vec3 to, float tolerance) const {
    if (!ready())
        return false;
    glm::vec3 a, b;
    dtPolyRef start = impl_->nearest(from, impl_->placementExtents(), a);
    // A missing start skips the second lookup and leaves `end` at 0, so one test covers both ends.
    dtPolyRef end = start ? impl_->nearest(to, impl_->extents(), b) : 0;
    if (!end)
        return false;
    int n = 0;
    dtStatus st = impl_->query->findPath(start, end, ptr(a), ptr(b), &impl_->filter,
                                         impl_->path.data(), &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0)
        return false;
    glm::vec3 reach = b;
    // When the goal cannot be reached, the search still succeeds with a path toward it. The point
    // of its last polygon closest to the goal is then as far as one can get.
    if (dtStatusDetail(st, DT_PARTIAL_RESULT)) {
        float at[3];
        impl_->query->closestPointOnPoly(impl_->path[static_cast<size_t>(n - 1)], ptr(b), at,
                                         nullptr);
        reach = vec(at);
    }
    // Measured to the point asked for, not to its place on the mesh: if the nearest ground is 1.5
    // away, a tolerance of 1 fails even with a complete path. Heights are left out, as `reach` is
    // in mesh space and `to` is not.
    return distanceXZ(reach, to) <= tolerance;
}

void NavWorld::onNavigation(Engine& engine) {
    Impl& w = *impl_;
    if (!w.ready())
        return;
    w.applyObstacles();
    w.joinAndReplace();
    float dt = engine.clock().deltaTime;
    // While paused, obstacles and placements above are still applied, but no time is gathered and
    // no frame counted.
    if (dt <= 0)
        return;
    w.stepTime += dt;
    // With a step every 2 frames, frames of 16 and 17 ms coast once and then step the crowd by 33
    // ms, so no game time is lost.
    if (++w.framesSinceStep < std::max(1, w.settings.crowdStepFrames)) {
        w.coast(dt);
        return;
    }
    const float stepDt = w.stepTime;
    w.stepTime = 0;
    w.framesSinceStep = 0;
    for (NavAgent* a : w.agents) {
        NavAgent::State& s = a->state_;
        if (s.crowdIndex < 0)
            continue;
        w.applyParams(*a);
        // Corridors are refilled before the step, because the crowd steers only along the piece of
        // path it holds.
        if (s.hasTarget && !s.arrived)
            w.topUp(s, *w.crowd->getEditableAgent(s.crowdIndex));
    }
    w.pinStanding();
    w.crowd->update(stepDt, nullptr);
    w.writeBack(stepDt);
}

}  // namespace kw
