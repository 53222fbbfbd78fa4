// Turning the portal about its own backward axis.
#include "match/portal_rotation.h"

#include "platform/core/transform.h"

namespace kw {

void PortalRotation::update() {
    transform().rotate({0.0f, 0.0f, -1.0f}, speed * deltaTime());
}

}  // namespace kw
