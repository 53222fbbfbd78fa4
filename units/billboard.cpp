// Turning labels toward the camera.
#include "units/billboard.h"

#include "platform/core/engine.h"

namespace kw {

// Copies the main camera's rotation onto the object about every 0.03 real seconds, using the
// camera found once at start.
void Billboard::describe(TypeBuilder<Billboard>& t) {
    t.field("cam", &Billboard::cam).routine("FaceCamera", &Billboard::FaceCamera);
}

void Billboard::start() {
    cam = Camera::main(engine());
    startRoutine("FaceCamera", FaceCamera());
}

Routine Billboard::FaceCamera() {
    for (;;) {
        // A camera that no longer exists leaves the last rotation standing.
        if (Camera* c = cam.get())
            transform().setRotation(c->transform().rotation());
        co_await waitRealSeconds(0.03);
    }
}

}  // namespace kw
