// What a tap or a dragged pointer points at in the 3D scene, through the main camera.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/physics/physics_world.h"

namespace kw {

class Engine;
class GameObject;

// Colliders on this layer are picked by the pointer even when they are triggers: the build
// grid's slots and the ground under the lane. Other triggers (the waypoints' volumes that cover
// the road) are seen through, or they would hide every unit that walks inside them.
inline constexpr int kPickLayer = 8;

// The scene object nearest the main camera under a screen point, or none. `hits` is the
// caller's buffer, reused so that a pick allocates nothing once warm.
GameObject* pickSceneObject(Engine& engine, glm::vec2 screenPoint, std::vector<RaycastHit>& hits);

}  // namespace kw
