// The match camera's side of the camera screens: the swipe triggers it clears.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class ClickHandler;
class GameFlowScript;

// On the main camera, disabled until the match starts. Turning swipes into camera moves comes
// with the swipe detector; this holds the reset that the match flow calls.
class TransitionHandler : public Component {
public:
    Ref<Animator> animator;
    Ref<ClickHandler> click;
    Ref<GameFlowScript> gameFlow;

    static void describe(TypeBuilder<TransitionHandler>& t);

    void start() override;
    // Stops the info panel's tooltips and clears the four swipe triggers, so that at most one
    // pending camera move remains.
    void ResetTriggers();

private:
    void lookUp();
};

}  // namespace kw
