// The navigation world's inner state, shared by its source files. Internal to platform/nav.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_world.h"
#include "platform/nav/navmesh_build.h"

namespace kw {

namespace navdetail {

// The crowd's path corridors hold 256 polygons and must be handed fewer.
constexpr int kMaxPath = 255;
// The crowd walks every agent's corridor to its end each step to find the next corners (half
// its time on a long lane, measured), so it gets the path a piece at a time: this many
// polygons, topped up when fewer than kRefillBelow are left.
constexpr int kChunk = 12;
constexpr int kRefillBelow = 8;
constexpr int kQueryNodes = 4096;
// An agent closer than this to where its path ends has arrived (when it has no stopping
// distance of its own); it is then placed exactly there.
constexpr float kArriveDistance = 0.05f;
// The object moved by more than this since the navigation wrote it: game code placed it.
constexpr float kTeleportDistanceSq = 1e-6f;
// Tile rebuilds per navigation phase before giving up on the rest until the next one.
constexpr int kMaxCacheSteps = 4096;

inline const float* ptr(const glm::vec3& v) {
    return &v[0];
}
inline glm::vec3 vec(const float* v) {
    return {v[0], v[1], v[2]};
}

inline float distanceXZ(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

inline float yawOf(const glm::quat& q) {
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    return std::atan2(f.x, f.z);
}

}  // namespace navdetail

struct NavWorld::Impl {
    Impl(Engine& e, NavSettings s) : engine(e), settings(s) {
        filter.setIncludeFlags(navdetail::kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }

    Engine& engine;
    NavSettings settings;
    NavBuildInfo info;
    std::unique_ptr<navdetail::TiledMesh> tiled;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    float areaCosts[64] = {};
    uint64_t version = 0;

    std::vector<NavAgent*> agents;  // enabled agents, in the order they were enabled
    std::vector<NavObstacle*> obstacles;
    std::vector<NavObstacle*> changed;  // obstacles to add or remove at the next phase
    int carved = 0;
    int standing = 0;
    bool cacheDirty = false;  // obstacle requests handed to the cache and not yet built
    float stepTime = 0;       // game time not yet given to the crowd
    int framesSinceStep = 0;
    bool warnedFull = false;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(navdetail::kMaxPath);

    bool ready() const { return crowd != nullptr; }

    glm::vec3 extents() const {
        return {settings.searchRadius, settings.agentHeight, settings.searchRadius};
    }
    glm::vec3 placementExtents() const {
        float r = std::max(settings.maxAgentRadius, settings.agentRadius) * 2;
        return {r, settings.agentHeight, r};
    }

    // Ground rasterizes at least one cell high, so the mesh lies up to a cell above it
    // (exactly one for ground on a whole cell, such as y = 0). Positions on the mesh ("mesh
    // space") are taken as a cell higher than the same positions in the world.
    glm::vec3 toMesh(glm::vec3 p) const { return {p.x, p.y + settings.cellHeight, p.z}; }
    glm::vec3 toWorld(glm::vec3 p) const { return {p.x, p.y - settings.cellHeight, p.z}; }

    // Building (nav_world.cpp).
    // The mesh polygon closest to a world point, and the point on it in mesh space.
    dtPolyRef nearest(glm::vec3 world, glm::vec3 ext, glm::vec3& out) const;
    void collectGeometry(navdetail::Geometry& g, int& count) const;
    void unbuild();  // drops mesh and crowd; agents and obstacles wait for the next build
    bool build();

    // Agents (nav_crowd.cpp).
    // Whether a path ending at `end` (mesh space) counts as reaching `target`: within the
    // agent's radius, or the build radius, since the mesh keeps that far from every edge.
    bool reaches(const NavAgent& a, glm::vec3 end, glm::vec3 target) const;
    dtCrowdAgentParams paramsFor(const NavAgent& a, bool moving) const;
    void applyParams(NavAgent& a);  // hands changed fields to the crowd
    bool join(NavAgent& a);         // into the crowd where the object stands; false if full
    void leave(NavAgent& a);
    void clearPath(NavAgent& a);
    // Plans from where the agent stands to `target` and gives the crowd the path, so that
    // the answer is known now and no agent waits for the crowd's few path searches per step.
    bool plan(NavAgent& a, glm::vec3 target);
    // Every polygon of the route from where the agent is still exists.
    bool routeValid(const NavAgent::State& s) const;
    // Appends the next piece of the route to a corridor that is running short.
    void topUp(NavAgent::State& s, dtCrowdAgent& ag);
    void joinAndReplace();  // newly enabled agents, and objects moved by game code
    void writeBack(float dt);
    // Turns a moving agent's object toward its motion, at most its angular speed.
    static void face(NavAgent& a, glm::vec3 v, float dt);
    // Between crowd steps, walking agents carry on along their last velocity.
    void coast(float dt);

    // Obstacles (nav_obstacles.cpp).
    bool flushCache();  // rebuilds every tile the cache has requests for
    // Where the obstacle stands now, and its turn about the vertical axis.
    static void placement(const NavObstacle& o, glm::vec3& pos, float& yaw);
    void removeApplied(NavObstacle& o, bool& touchedCache);
    void addApplied(NavObstacle& o, bool& touchedCache);
    void applyObstacles();
    // Keeps non-carving obstacles where their objects stand, however the crowd pushed them.
    void pinStanding();
};

}  // namespace kw
