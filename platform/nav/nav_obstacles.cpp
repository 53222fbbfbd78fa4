// The obstacle side of the navigation world: obstacles cut into the tile cache (or standing
// in the crowd when they do not carve), batched per navigation phase.
#include <algorithm>
#include <cmath>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourTileCache.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/nav/nav_world_impl.h"

namespace kw {

using namespace navdetail;

// Batches obstacle changes. Attaching and detaching only set wanted and queue the obstacle;
// applyObstacles later takes each queued one out, puts it back if still wanted, and then has the
// tile cache rebuild. The queued flag keeps an obstacle from entering the changed list twice.
// After a rebuild, version goes up, which makes plan check its stored paths again. Obstacles that
// do not carve stand in the crowd instead, and pinStanding holds them in place.
bool NavWorld::Impl::flushCache() {
    bool upToDate = false;
    bool rebuilt = false;
    // One update rebuilds at most one tile, so it is repeated until the cache reports that nothing
    // is left or the step limit is hit.
    for (int i = 0; i < kMaxCacheSteps && !upToDate; ++i) {
        tiled->cache->update(0, tiled->mesh, &upToDate);
        rebuilt = true;
    }
    if (!upToDate)
        log::warning("navigation obstacles left pending after {} tile rebuilds", kMaxCacheSteps);
    return rebuilt;
}

void NavWorld::Impl::placement(const NavObstacle& o, glm::vec3& pos, float& yaw) {
    pos = o.transform().transformPoint(o.center);
    yaw = yawOf(o.transform().rotation());
}

void NavWorld::Impl::removeApplied(NavObstacle& o, bool& touchedCache) {
    NavObstacle::State& s = o.state_;
    if (!s.applied)
        return;
    if (s.ref) {
        dtStatus st = tiled->cache->removeObstacle(s.ref);
        // The cache's request queue is full; flushing empties it, and the removal is submitted
        // again.
        if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
            flushCache();
            st = tiled->cache->removeObstacle(s.ref);
        }
        touchedCache = true;
        // Remembered beyond this call, so that a removal made through forget, outside a batch, is
        // still flushed by the next applyObstacles.
        cacheDirty = true;
        --carved;
    }
    if (s.crowdIndex >= 0) {
        crowd->removeAgent(s.crowdIndex);
        --standing;
    }
    s.ref = 0;
    s.crowdIndex = -1;
    s.applied = false;
}

void NavWorld::Impl::addApplied(NavObstacle& o, bool& touchedCache) {
    NavObstacle::State& s = o.state_;
    glm::vec3 pos;
    float yaw;
    placement(o, pos, yaw);
    glm::vec3 scale = o.transform().lossyScale();
    const float widen = settings.agentRadius;
    if (o.carve) {
        dtObstacleRef ref = 0;
        // A lambda because the same request may have to be sent twice, before and after a flush.
        auto submit = [&] {
            if (o.shape == NavObstacleShape::Cylinder) {
                float r = o.radius * std::max(std::abs(scale.x), std::abs(scale.z));
                float h = o.height * std::abs(scale.y);
                // The cache wants the bottom of the cylinder, while center is its middle: a middle
                // at height 1 with h = 2 gives a base at 0.
                glm::vec3 base = toMesh(pos) - glm::vec3(0, h * 0.5f, 0);
                return tiled->cache->addObstacle(ptr(base), r + widen, h, &ref);
            }
            // Half extents, widened sideways only: a width of 1 with an agent radius of 0.5 gives
            // 0.5 + 0.5 = 1.
            glm::vec3 half = glm::abs(o.size * scale) * 0.5f + glm::vec3(widen, 0, widen);
            return tiled->cache->addBoxObstacle(ptr(toMesh(pos)), ptr(half), yaw, &ref);
        };
        dtStatus st = submit();
        if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
            flushCache();
            st = submit();
        }
        if (dtStatusFailed(st)) {
            log::error("navigation obstacle of {} not added (at most {} obstacles)",
                       o.gameObject().path(), settings.maxObstacles);
            // The obstacle stays unapplied though wanted, and is tried again only once it is
            // queued again.
            return;
        }
        s.ref = ref;
        touchedCache = true;
        ++carved;
    } else {
        // A box becomes the circle around its corners: 3 by 4 gives half the diagonal of 5, so
        // 2.5.
        float r = o.shape == NavObstacleShape::Cylinder
                      ? o.radius * std::max(std::abs(scale.x), std::abs(scale.z))
                      : 0.5f * std::hypot(o.size.x * scale.x, o.size.z * scale.z);
        // Zeroed update flags leave this member without steering of its own; it is there for the
        // others to avoid.
        dtCrowdAgentParams p{};
        p.radius = std::clamp(r, 0.0f, settings.maxAgentRadius);
        p.height = std::max(o.height * std::abs(scale.y), 0.01f);
        p.collisionQueryRange = std::max(p.radius, 0.25f);
        p.pathOptimizationRange = p.collisionQueryRange;
        int idx = crowd->addAgent(ptr(toMesh(pos)), &p);
        if (idx < 0) {
            log::error("navigation crowd is full; obstacle of {} not added", o.gameObject().path());
            return;
        }
        s.crowdIndex = idx;
        ++standing;
    }
    s.applied = true;
    s.placedAt = pos;
    s.placedYaw = yaw;
}

void NavWorld::Impl::applyObstacles() {
    // Moved obstacles go out and back in at their new place.
    for (NavObstacle* o : obstacles) {
        NavObstacle::State& s = o->state_;
        if (!s.applied || s.queued)
            continue;
        glm::vec3 pos;
        float yaw;
        placement(*o, pos, yaw);
        glm::vec3 d = pos - s.placedAt;
        // Moves up to half a cell are ignored, as they would hardly change the mesh: with cells of
        // 0.2 the limit is 0.1 units. The turn limit is about 1.1 degrees.
        if (glm::dot(d, d) > settings.cellSize * settings.cellSize * 0.25f ||
            std::abs(yaw - s.placedYaw) > 0.02f) {
            s.queued = true;
            changed.push_back(o);
        }
    }
    if (changed.empty() && !cacheDirty)
        return;
    bool touchedCache = cacheDirty;
    for (NavObstacle* o : changed) {
        NavObstacle::State& s = o->state_;
        s.queued = false;
        // Removing first lets one path serve enabling, disabling and moving, and does nothing for
        // an obstacle that was not applied.
        removeApplied(*o, touchedCache);
        if (s.wanted)
            addApplied(*o, touchedCache);
    }
    changed.clear();
    if (touchedCache) {
        flushCache();
        cacheDirty = false;
        // Raised only when the mesh was touched, so obstacles that merely stand in the crowd do
        // not make agents recheck paths.
        ++version;
    }
}

void NavWorld::Impl::pinStanding() {
    if (standing == 0)
        return;
    for (NavObstacle* o : obstacles) {
        if (o->state_.crowdIndex < 0)
            continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(o->state_.crowdIndex);
        // Crowd collisions can push these members, so position and velocities are restored from
        // where the obstacle was placed.
        dtVcopy(ag->npos, ptr(toMesh(o->state_.placedAt)));
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }
}

void NavWorld::attach(NavObstacle& obstacle) {
    NavObstacle::State& s = obstacle.state_;
    // Only the first attach registers the obstacle. Enabling it again keeps the state, including
    // whether it is still applied and has to come out first.
    if (s.world != this) {
        s = NavObstacle::State{};
        s.world = this;
        impl_->obstacles.push_back(&obstacle);
    }
    s.wanted = true;
    if (!s.queued) {
        s.queued = true;
        impl_->changed.push_back(&obstacle);
    }
}

void NavWorld::detach(NavObstacle& obstacle) {
    NavObstacle::State& s = obstacle.state_;
    s.wanted = false;
    if (!s.queued) {
        s.queued = true;
        impl_->changed.push_back(&obstacle);
    }
}

void NavWorld::forget(NavObstacle& obstacle) {
    Impl& w = *impl_;
    // Removal happens at once, since the obstacle will not exist at the next phase. It needs the
    // cache and the crowd, hence the ready test.
    if (w.ready()) {
        bool touched = false;
        w.removeApplied(obstacle, touched);
    }
    auto drop = [&](std::vector<NavObstacle*>& list) {
        list.erase(std::remove(list.begin(), list.end(), &obstacle), list.end());
    };
    drop(w.obstacles);
    // It may still be queued, so both lists must drop the pointer.
    drop(w.changed);
    obstacle.state_ = NavObstacle::State{};
}

}  // namespace kw
