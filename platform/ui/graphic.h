// Base of every drawn widget: its colour and whether pointer rays hit it.
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

// A Graphic is hit by pointer rays when `raycastTarget` is set, it is enabled, its object is
// active, no widget group above blocks rays, and the point lies in its object's rectangle. Its
// alpha plays no part: a fully transparent graphic is still hit unless `raycastTarget` is off.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha in 0..1
    bool raycastTarget = true;

    // The fields every graphic shares, for the describe of each subclass.
    template <class C>
    static void describeGraphic(TypeBuilder<C>& t) {
        t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
    }

    void setAlpha(float alpha) { color.a = alpha; }
    // The colour as drawn: the alpha multiplied by every widget group above.
    glm::vec4 visibleColor() const;
};

}  // namespace kw
