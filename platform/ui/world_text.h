// A text label placed in the 3D scene (floating numbers over units and mines).
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

// Drawn at its object's world position, turned to face the camera; it is never hit by
// pointer rays and belongs to no canvas.
class WorldText : public Component {
public:
    std::string text;
    int fontSize = 14;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};

    static void describe(TypeBuilder<WorldText>& t) {
        t.field("text", &WorldText::text)
            .field("fontSize", &WorldText::fontSize)
            .field("color", &WorldText::color);
    }
};

}  // namespace kw
