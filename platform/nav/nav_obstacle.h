// Ground that agents must walk around while the component is enabled (a unit standing still).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/component_type.h"

namespace kw {

class NavWorld;

enum class NavObstacleShape { Cylinder, Box };

template <>
struct EnumNames<NavObstacleShape> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, NavObstacleShape> names[] = {
        {"Cylinder", NavObstacleShape::Cylinder},
        {"Box", NavObstacleShape::Box},
    };
};

// Enabled on an active object, the obstacle cuts its shape (widened by the mesh's agent
// radius) out of the navigation mesh at the next navigation phase, so paths go around it;
// disabled, the ground is whole again. A box turns with the object about the vertical axis.
// Without `carve` the mesh stays whole and the crowd steers around the obstacle as around a
// standing agent of the same radius (a box counts as its enclosing circle).
class NavObstacle : public Component {
public:
    NavObstacleShape shape = NavObstacleShape::Cylinder;
    glm::vec3 center{0.0f};  // in the object's space; the shape extends half its height up and down
    float radius = 0.5f;
    float height = 2.0f;
    glm::vec3 size{1.0f, 2.0f, 1.0f};  // box
    bool carve = true;

    static void describe(TypeBuilder<NavObstacle>& t);

    // Whether the obstacle is in the mesh (or the crowd) now.
    bool isApplied() const { return state_.applied; }

    void onEnable() override;
    void onDisable() override;
    ~NavObstacle() override;

private:
    friend class NavWorld;
    struct State {
        NavWorld* world = nullptr;
        bool wanted = false;  // enabled, waiting for or in the mesh
        bool queued = false;  // in the world's change list
        bool applied = false;
        uint32_t ref = 0;     // the cache's obstacle, when carving
        int crowdIndex = -1;  // the standing crowd member, when not carving
        glm::vec3 placedAt{0.0f};
        float placedYaw = 0;
    };
    State state_;
};

}  // namespace kw
