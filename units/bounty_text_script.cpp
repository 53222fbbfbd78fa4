// The floating number's fade.
#include "units/bounty_text_script.h"

#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/world_text.h"

namespace kw {

// Moves the object under RandomStuff when that exists, turns it to the camera, then lowers its
// label's alpha frame by frame and has the object destroyed.
void BountyTextScript::describe(TypeBuilder<BountyTextScript>& t) {
    t.field("lerpAmount", &BountyTextScript::lerpAmount)
        .routine("TextAnim", &BountyTextScript::TextAnim);
}

void BountyTextScript::start() {
    if (GameObject* stuff = engine().find("RandomStuff"))
        transform().setParent(&stuff->transform());
    // Read once, so later camera turns do not move the label.
    if (Camera* cam = Camera::main(engine()))
        transform().setRotation(cam->transform().rotation());
    startRoutine("TextAnim", TextAnim());
}

Routine BountyTextScript::TextAnim() {
    lerpAmount = 0;
    while (lerpAmount < 1) {
        // The label sits on the first child; the colour stays, only its alpha fades.
        if (GameObject* first = gameObject().child(0)) {
            if (auto* label = first->getComponent<WorldText>())
                label->color.a = 1 - lerpAmount;
            else if (auto* uiLabel = first->getComponent<Text>())
                uiLabel->setAlpha(1 - lerpAmount);
        }
        // The step is per frame, not per second: about 20 frames last a third of a second at 60
        // frames per second.
        lerpAmount += 0.05f;
        co_await nextFrame();
    }
    engine().destroy(gameObject(), 1.0);
}

}  // namespace kw
