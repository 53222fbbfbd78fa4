// A keyboard-driven filming camera for recording the match scene.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class Camera;
class WidgetRect;

// Sits on the filming camera. I switches to it (the interface's resource panel and build
// overlay move out of view), O and U start its two flights ("move", "move2" of its animator),
// R re-arms I. When a flight brings it onto the build screen's position with neither latch set,
// it hands back to the main camera once. Keys typed into a focused text field are not camera keys.
class MovieCameraScript : public Component {
public:
    glm::vec3 battlepos{113.0f, 90.0f, 155.0f};
    bool isEnabled = false;
    bool clickedOnce = false;
    bool clickedtwice = false;

    static void describe(TypeBuilder<MovieCameraScript>& t);

    void start() override;
    void update() override;
    void switchCamera();

private:
    void lookUp();
    // Hands back to the main camera once when a flight reaches the build screen.
    void followFlight();

    Ref<Camera> filmingCamera;
    Ref<Camera> mainCamera;
    Ref<Animator> ownAnimator;
    Ref<Animator> buildOverlay;
    Ref<WidgetRect> resourcePanel;
    glm::vec2 panelOffsetMin{0.0f};
    glm::vec2 panelOffsetMax{0.0f};
    bool panelHidden = false;
};

}  // namespace kw
