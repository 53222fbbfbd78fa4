// Describes the low-poly mesh an object is drawn with: one primitive or a composite of parts.
#pragma once

#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

enum class ShapeKind { Box, Cylinder, Sphere, Cone, Capsule, Composite };

template <>
struct EnumNames<ShapeKind> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, ShapeKind> names[] = {
        {"Box", ShapeKind::Box},         {"Cylinder", ShapeKind::Cylinder},
        {"Sphere", ShapeKind::Sphere},   {"Cone", ShapeKind::Cone},
        {"Capsule", ShapeKind::Capsule}, {"Composite", ShapeKind::Composite},
    };
};

// One primitive of a composite, placed in the object's local space. A part with `teamColor`
// takes the colour of the shape's team slot instead of its own.
struct MeshPart {
    ShapeKind shape = ShapeKind::Box;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};  // Euler angles, degrees
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    bool teamColor = false;

    static void describeRecord(RecordFields<MeshPart>& f) {
        f.field("shape", &MeshPart::shape)
            .field("size", &MeshPart::size)
            .field("offset", &MeshPart::offset)
            .field("rotation", &MeshPart::rotation)
            .field("color", &MeshPart::color)
            .field("teamColor", &MeshPart::teamColor);
    }
};

// Sizes are full extents in local units (a Box of size 1 spans -0.5..0.5; a Cylinder, Cone or
// Capsule stands on its base at y = 0 with diameter size.x/size.z and height size.y; a Sphere is
// centred). `teamSlot` -1 keeps the colours as given; 0 and up picks a colour from the team
// palette for the single shape, or for the parts marked teamColor.
class MeshShape : public Component {
public:
    ShapeKind shape = ShapeKind::Box;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    int teamSlot = -1;
    std::vector<MeshPart> parts;  // the parts of a Composite
    bool castShadows = true;

    static void describe(TypeBuilder<MeshShape>& t) {
        t.field("shape", &MeshShape::shape)
            .field("size", &MeshShape::size)
            .field("offset", &MeshShape::offset)
            .field("color", &MeshShape::color)
            .field("teamSlot", &MeshShape::teamSlot)
            .field("parts", &MeshShape::parts)
            .field("castShadows", &MeshShape::castShadows);
    }
};

// The team palette: slot 0 is the player's side, 1 the enemy's, then one colour per team.
glm::vec4 teamColor(int slot);

}  // namespace kw
