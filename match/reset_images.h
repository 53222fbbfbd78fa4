// The build grid's slot markers, which show where a card may be placed while dragging.
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

// On the build grid. `Slots` is the holder of the slots: the grid's first child unless the scene
// names it. A wave start puts every slot back to the first slot's own colour, so a highlight
// left by a cut-short drag does not stay on the grid that fights.
class ResetImages : public Component {
public:
    Ref<GameObject> Slots;
    glm::vec4 startColor{1.0f, 1.0f, 1.0f, 1.0f};

    static void describe(TypeBuilder<ResetImages>& t);

    void start() override;

    void ChangeColorToStartColor();
};

}  // namespace kw
