// The filming camera.
#include "menus/movie_camera_script.h"

#include <glm/geometric.hpp>

#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/widget_rect.h"

namespace kw {

namespace {

// Both corners of the resource panel go here while filming, which takes it out of view.
constexpr glm::vec2 kPanelHidden{-101.0f, 101.0f};

}  // namespace

// Exposes the target position, the three flags and the switch by name. The component references
// and the saved panel corners stay out, since lookUp and switchCamera fill them at run time.
void MovieCameraScript::describe(TypeBuilder<MovieCameraScript>& t) {
    t.field("battlepos", &MovieCameraScript::battlepos)
        .field("isEnabled", &MovieCameraScript::isEnabled)
        .field("clickedOnce", &MovieCameraScript::clickedOnce)
        .field("clickedtwice", &MovieCameraScript::clickedtwice)
        .operation("switchCamera", &MovieCameraScript::switchCamera);
}

void MovieCameraScript::start() {
    lookUp();
}

// Runs once, from start. A missing object or component leaves its reference null, and the users of
// each reference test for that, so a scene without the panel or overlay can still switch cameras.
void MovieCameraScript::lookUp() {
    filmingCamera = gameObject().getComponent<Camera>();
    ownAnimator = gameObject().getComponent<Animator>();
    GameObject* main = engine().find("Main Camera");
    mainCamera = main ? main->getComponent<Camera>() : nullptr;
    GameObject* overlay = engine().find("Build Overlay");
    buildOverlay = overlay ? overlay->getComponent<Animator>() : nullptr;
    GameObject* panel = engine().find("ResourcePanel");
    resourcePanel = panel ? panel->getComponent<WidgetRect>() : nullptr;
}

void MovieCameraScript::update() {
    const InputState& input = engine().input();
    // While a text field is being typed into (the match chat), its letters are text, not
    // camera keys.
    const PointerRouter* router = engine().system<PointerRouter>();
    if (router && router->focusedField()) {
        // A flight already under way goes on while someone types, so its arrival still has to be
        // noticed.
        followFlight();
        return;
    }
    if (input.keyHeld("I") && !clickedOnce) {
        log::info("filming camera x {}", transform().position().x);
        clickedOnce = true;
        switchCamera();
    }
    if (Animator* a = ownAnimator.get()) {
        if (input.keyHeld("O"))
            a->setBool("move", true);
        if (input.keyHeld("U"))
            a->setBool("move2", true);
    }
    // Only the first latch is cleared; clickedtwice stays set, so the automatic hand-back does not
    // repeat.
    if (input.keyHeld("R"))
        clickedOnce = false;
    followFlight();
}

void MovieCameraScript::followFlight() {
    glm::vec3 d = transform().position() - battlepos;
    if (glm::dot(d, d) < 1e-10f && !clickedOnce && !clickedtwice) {
        clickedOnce = true;
        clickedtwice = true;
        switchCamera();
    }
}

// Toggles on isEnabled, which flips even when some of the parts are missing.
void MovieCameraScript::switchCamera() {
    WidgetRect* panel = resourcePanel.get();
    Animator* overlay = buildOverlay.get();
    if (isEnabled) {
        // The panel gets back the corners it had, rather than zero offsets that would
        // collapse a panel anchored to one edge.
        if (panel && panelHidden) {
            // Corners exist to restore only after a hide saved them; if isEnabled was already true
            // at the start, panelHidden is false and the panel is left alone.
            panel->offsetMin = panelOffsetMin;
            panel->offsetMax = panelOffsetMax;
            panelHidden = false;
        }
        if (overlay)
            overlay->setBool("Buildmode", true);
        if (Camera* c = mainCamera.get())
            c->setEnabled(true);
        if (Camera* c = filmingCamera.get())
            c->setEnabled(false);
        isEnabled = false;
    } else {
        if (overlay)
            overlay->setBool("Buildmode", false);
        if (panel) {
            // Saving again while hidden would store the off-screen corners as the ones to restore,
            // and the panel would never come back.
            if (!panelHidden) {
                panelOffsetMin = panel->offsetMin;
                panelOffsetMax = panel->offsetMax;
                panelHidden = true;
            }
            panel->offsetMin = kPanelHidden;
            panel->offsetMax = kPanelHidden;
        }
        if (Camera* c = mainCamera.get())
            c->setEnabled(false);
        if (Camera* c = filmingCamera.get())
            c->setEnabled(true);
        isEnabled = true;
    }
}

}  // namespace kw
