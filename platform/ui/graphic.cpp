// The drawn colour of a graphic under its widget groups.
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/ui/widget_group.h"

namespace kw {

glm::vec4 Graphic::visibleColor() const {
    glm::vec4 c = color;
    c.a *= groupStateOf(gameObject()).alpha;
    return c;
}

}  // namespace kw
