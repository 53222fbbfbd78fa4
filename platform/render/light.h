// The sun: one directional light shining along its object's forward, with shadows.
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

// The first enabled Light in the scene lights it; without one the renderer uses a default sun.
// `shadowDistance` is the size of the area around the camera's focus that casts shadows.
class Light : public Component {
public:
    glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 ambient{0.42f, 0.47f, 0.56f, 1.0f};
    bool shadows = true;
    float shadowDistance = 160.0f;

    static void describe(TypeBuilder<Light>& t) {
        t.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambient", &Light::ambient)
            .field("shadows", &Light::shadows)
            .field("shadowDistance", &Light::shadowDistance);
    }
};

}  // namespace kw
