// Camera projection and picking.
#include "platform/core/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"

namespace kw {

// Projects world points to screen pixels and back. Both directions use viewMatrix() and
// projectionMatrix(), which keeps a tap aligned with what is drawn. The matrices are rebuilt on
// each call from the transform, the public fields and the screen size, so a change shows at once.
// main() takes the first match in the engine's order and ignores depth.
Camera* Camera::main(const Engine& engine) {
    for (GameObject* o : engine.findAllWithTag("MainCamera"))
        if (Camera* c = o->getComponent<Camera>(); c && c->enabled())
            return c;
    return nullptr;
}

glm::vec2 Camera::screenSize() const {
    return engine().screenSize();
}

float Camera::aspect() const {
    glm::vec2 s = screenSize();
    return s.y > 0 ? s.x / s.y : 16.0f / 9.0f;
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    glm::vec3 eye = t.position();
    // A left-handed view: +z ahead, +x to the right, +y up, as the world is laid out.
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
    glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * view;
    glm::vec2 size = screenSize();
    // In perspective clip.w equals view.z, so a point level with the eye cannot be divided; it
    // gets the screen's centre.
    if (std::abs(clip.w) < 1e-12f)
        return {size * 0.5f, view.z};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to 0..size: ndc.x 0.5 on a 1920 wide screen gives 1440.
    return {(ndc.x + 1.0f) * 0.5f * size.x, (ndc.y + 1.0f) * 0.5f * size.y, view.z};
}

Ray Camera::screenPointToRay(glm::vec2 screen) const {
    glm::vec2 size = screenSize();
    glm::vec2 ndc = screen / size * 2.0f - 1.0f;
    glm::mat4 inverse = glm::inverse(projectionMatrix() * viewMatrix());
    // Depth runs from -1 at the near plane to 1 at the far plane, so the ray starts on the near
    // plane, not at the eye.
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

void registerCoreComponents(TypeRegistry& types) {
    types.add<Camera>("Camera");
}

}  // namespace kw
