// Cameras: perspective projection, world-to-screen and screen-to-ray, so that a tap can be aimed
// at an object where it is drawn.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/component_type.h"

namespace kw {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 at(float distance) const { return origin + direction * distance; }
};

// Looks along its object's forward (+z) with +y up. Screen points are in the screen's pixels
// (the 1920x1080 reference canvas unless the window says otherwise), origin at the bottom left.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    int depth = 0;                  // the highest-depth enabled camera draws last, on top

    static void describe(TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("depth", &Camera::depth);
    }

    // The enabled camera on an active object tagged "MainCamera", or none.
    static Camera* main(const Engine& engine);

    glm::vec2 screenSize() const;
    float aspect() const;
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

    // x and y in screen pixels; z is the distance in front of the camera (negative behind it).
    glm::vec3 worldToScreenPoint(glm::vec3 world) const;
    Ray screenPointToRay(glm::vec2 screen) const;
};

void registerCoreComponents(TypeRegistry& types);

}  // namespace kw
