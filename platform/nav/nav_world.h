// The navigation system: builds the mesh from the scene's surfaces and moves the crowd.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/nav/nav_settings.h"

namespace kw {

class NavAgent;
class NavObstacle;

// What the last build made, and how long it took.
struct NavBuildInfo {
    bool built = false;
    int surfaces = 0;
    int tilesX = 0;
    int tilesZ = 0;
    int layers = 0;
    int polygons = 0;
    double milliseconds = 0;
    std::string error;  // why nothing was built
};

// Added to the engine by whoever runs it. When a scene activates it builds a tiled mesh from
// every active NavSurface of the live scenes. Its navigation phase then, in this order:
//   1. applies the obstacles switched on, off or moved since the last phase, rebuilding the
//      tiles they touch before anything walks;
//   2. puts newly enabled agents into the crowd where their objects stand, planning again
//      toward any destination they were given meanwhile, and re-places agents whose objects
//      were moved by game code;
//   3. hands changed agent fields to the crowd and steps it by the frame's game time (not at
//      all while paused);
//   4. stops agents that arrived and writes every agent's position, and the heading of those
//      that move, back to its object, in the order the agents were enabled.
class NavWorld final : public EngineSystem {
public:
    explicit NavWorld(Engine& engine, NavSettings settings = {});
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    void onSceneActivated(Engine& engine, Scene& scene) override;
    void onNavigation(Engine& engine) override;

    // Builds again from the surfaces active now (surfaces added in code, a changed lane).
    // Agents and obstacles carry over. False, with buildInfo().error set, if nothing was built.
    bool rebuild();
    bool ready() const;
    const NavBuildInfo& buildInfo() const;
    const NavSettings& settings() const;

    // The closest mesh point within the search radius of `point`.
    std::optional<glm::vec3> nearestPoint(glm::vec3 point) const;
    // Whether a path leads from `from` to within `tolerance` of `to` on the mesh as it is now.
    bool pathExists(glm::vec3 from, glm::vec3 to, float tolerance) const;
    // Cost per unit of walking on ground of an area (1 by default).
    void setAreaCost(int area, float cost);

    int agentsInCrowd() const;
    int obstaclesInMesh() const;
    // Counts mesh changes (builds and obstacle tile rebuilds); paths planned before a change
    // may lead through ground that is no longer there.
    uint64_t meshVersion() const;

private:
    friend class NavAgent;
    friend class NavObstacle;
    void attach(NavAgent& agent);
    void detach(NavAgent& agent);
    bool plan(NavAgent& agent, glm::vec3 target);
    void resetPath(NavAgent& agent);
    float remainingDistance(const NavAgent& agent) const;
    glm::vec3 velocity(const NavAgent& agent) const;
    bool onMesh(const NavAgent& agent) const;
    void attach(NavObstacle& obstacle);
    void detach(NavObstacle& obstacle);
    void forget(NavObstacle& obstacle);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kw
