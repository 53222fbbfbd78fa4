// Draws a small widget tree (a health bar, a label) in the 3D scene, turned to face the camera.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// The object's widgets are laid out in a rectangle of the root WidgetRect's size (sizeDelta),
// centred on the object's world position lifted by `height`, at `pixelsPerUnit` widget pixels
// per world unit. It belongs to no canvas and is never hit by pointer rays. A health bar is a
// billboard with a background Image and a fill Image whose fillAmount or rectangle the unit sets.
class WorldBillboard : public Component {
public:
    float pixelsPerUnit = 20.0f;
    float height = 0.0f;

    static void describe(TypeBuilder<WorldBillboard>& t) {
        t.field("pixelsPerUnit", &WorldBillboard::pixelsPerUnit)
            .field("height", &WorldBillboard::height);
    }
};

}  // namespace kw
