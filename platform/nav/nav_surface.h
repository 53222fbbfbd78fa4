// Marks ground that agents walk on (or, with walkable off, ground that blocks them).
#pragma once

#include <glm/glm.hpp>

#include "platform/core/component_type.h"

namespace kw {

// A box in the object's space: its top faces (flat enough to stand on) become walkable ground,
// its sides become walls. A box of height 0 is a flat rectangle. The mesh is built from the
// surfaces that are active and enabled when a scene activates or the world rebuilds.
class NavSurface : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{10.0f, 0.0f, 10.0f};
    // Area number 0-31; area costs of the world's filter make some ground dearer to cross.
    int area = 0;
    // Off: the box is solid and never walkable, which cuts it out of ground it overlaps.
    bool walkable = true;

    static void describe(TypeBuilder<NavSurface>& t) {
        t.field("center", &NavSurface::center)
            .field("size", &NavSurface::size)
            .field("area", &NavSurface::area)
            .field("walkable", &NavSurface::walkable);
    }
};

}  // namespace kw
