// Root canvases and their registration with the pointer router.
#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/ui/pointer_router.h"

namespace kw {

bool Canvas::isRoot() const {
    GameObject* parent = gameObject().parent();
    return !parent || !parent->getComponentInParent<Canvas>();
}

void Canvas::awake() {
    if (PointerRouter* router = engine().system<PointerRouter>())
        router->addCanvas(*this);
}

}  // namespace kw
