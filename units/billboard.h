// Keeps its object turned like the main camera (health bars and labels over units).
#pragma once

#include "platform/core/camera.h"
#include "platform/core/component_type.h"

namespace kw {

// Follows the camera on real time, so labels keep facing the view while the game is paused.
class Billboard : public Component {
public:
    Ref<Camera> cam;

    static void describe(TypeBuilder<Billboard>& t);

    void start() override;
    Routine FaceCamera();
};

}  // namespace kw
