// The base of every tutorial step: its place in the sequence, its text, its pointer, and the
// calls into the match that the steps share.
#pragma once

#include <string>
#include <string_view>

#include "common/swipe.h"
#include "platform/core/component_type.h"

namespace kw {

class ClickHandler;
class GameFlowScript;
class ResourceHandler;

// A step registers with the tutorial manager when it is created; the manager calls IsHappening
// once per frame while the step is current. A step never clears its own flags, so each step is
// current once and then stays done.
class Tutorial : public Component {
public:
    int order = 0;
    std::string explanation;
    Ref<GameObject> arrow;

    // The build countdown is pinned here every frame by the steps that hold the build phase.
    static constexpr float kHeldBuildTime = 25.0f;

    void awake() override;

    virtual void IsHappening() {}

    // Whether the manager's current step has this step's order: presses count only then.
    bool isCurrent() const;

protected:
    // Sets `flag` and answers true when the press counts; a press for another step is ignored.
    bool countPress(bool& flag) const;
    void holdBuildPhase();
    void showArrow();
    // Hides the arrow and hands over to the step `jump` orders on.
    void complete(int jump = 1);
    // The frame of the steps that move the camera by a swipe: shows the arrow and holds the build
    // phase; on a swipe in `direction` it fires the camera's `trigger` and lets the camera-screen
    // panels follow for `followSeconds`, and answers true for the step to finish its own way.
    bool moveCameraOnSwipe(Swipe direction, std::string_view trigger, float followSeconds);

    GameFlowScript* flow();
    ResourceHandler* bank();
    ClickHandler* clickHandler();
    void setCameraTrigger(std::string_view trigger);
    void setCameraTransitions(bool enabled);
    // Finds the button by its object's name, shown or hidden.
    void setButtonInteractable(std::string_view objectName, bool interactable);
    // Shows or hides the arrow's child at `index`, for steps that point at two things.
    void showArrowChild(int index, bool visible);
    // The scene object "SwipeManager", which steps switch on and off.
    GameObject* swipeManagerObject();
    static Swipe recognisedSwipe();

private:
    Ref<GameFlowScript> flow_;
    Ref<ResourceHandler> bank_;
    Ref<ClickHandler> click_;
};

// Every step's field table begins with the base fields, in this order.
template <class C>
void describeTutorial(TypeBuilder<C>& t) {
    t.field("order", &Tutorial::order)
        .field("explanation", &Tutorial::explanation)
        .field("arrow", &Tutorial::arrow);
}

}  // namespace kw
