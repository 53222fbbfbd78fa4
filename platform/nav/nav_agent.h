// A unit that walks over the navigation mesh to a destination, steering around the others.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component_type.h"

namespace kw {

class NavWorld;

// How carefully the agent picks a velocity that avoids its neighbours; higher costs more.
enum class AvoidanceQuality { None, Low, Medium, Good, High };

template <>
struct EnumNames<AvoidanceQuality> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, AvoidanceQuality> names[] = {
        {"None", AvoidanceQuality::None},     {"Low", AvoidanceQuality::Low},
        {"Medium", AvoidanceQuality::Medium}, {"Good", AvoidanceQuality::Good},
        {"High", AvoidanceQuality::High},
    };
};

// While enabled on an active object the agent belongs to the world's crowd, which moves the
// object every navigation phase; disabled, it leaves the crowd, forgets its path and leaves
// the object where it is. Changes to the fields take effect at the next navigation phase.
class NavAgent : public Component {
public:
    float speed = 3.5f;   // units per second
    float radius = 0.5f;  // kept apart from other agents by this much
    float height = 2.0f;
    float acceleration = 8.0f;    // units per second squared
    float angularSpeed = 120.0f;  // degrees per second the object turns toward its motion
    float stoppingDistance = 0;   // arrives when this close to the destination
    AvoidanceQuality avoidance = AvoidanceQuality::Medium;

    static void describe(TypeBuilder<NavAgent>& t);

    // Plans a path at once from where the agent stands; false when the agent is disabled, not
    // on the mesh, or no mesh point lies near `target`. The agent then walks as far along
    // the path as it leads.
    bool setDestination(glm::vec3 target);
    // A path to the destination, or to within the agent's radius of it, was found when the
    // destination was set (the mesh is shrunk by the build radius, so the larger of the two
    // radii counts). Stays true on arrival; false once the path is cleared or the agent
    // disabled.
    bool hasPath() const { return state_.hasPath; }
    // Stops and forgets the destination.
    void resetPath();
    // The destination as placed on the mesh; the object's position once arrived.
    glm::vec3 destination() const { return state_.destination; }
    // Distance left along the path (straight beyond the next few corners); 0 without one.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    bool isOnNavMesh() const;
    void setRadius(float r) { radius = r; }

    void onEnable() override;
    void onDisable() override;
    ~NavAgent() override;

private:
    friend class NavWorld;
    // What the world keeps for the agent; plain values so that this header stays free of
    // the navigation library.
    struct State {
        NavWorld* world = nullptr;
        int crowdIndex = -1;  // slot in the crowd, or -1 while out of it
        bool pendingAdd = false;
        bool hasTarget = false;  // a destination is being walked to
        bool hasPath = false;
        bool arrived = false;
        glm::vec3 requested{0.0f};    // the destination as asked for
        glm::vec3 destination{0.0f};  // placed on the mesh
        glm::vec3 pathEnd{0.0f};      // where the path leads
        uint64_t targetPoly = 0;
        std::vector<uint64_t> route;  // the planned polygons, handed to the crowd piecewise
        size_t routeCursor = 0;       // how far along the route the crowd's corridor begins
        uint64_t planVersion = 0;     // mesh version the path was planned on
        glm::vec3 written{0.0f};      // position last written to the transform
        // Parameters last handed to the crowd.
        float appliedSpeed = -1, appliedRadius = -1, appliedHeight = -1, appliedAccel = -1;
        AvoidanceQuality appliedAvoidance = AvoidanceQuality::None;
        uint8_t appliedFlags = 0xff;
    };
    State state_;
};

}  // namespace kw
