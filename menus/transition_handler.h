// Moves the match camera between its camera screens when the player swipes.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class ClickHandler;
class GameFlowScript;

// On the main camera, disabled until the match starts (so swipes on the setup menu move
// nothing). Each frame it reads the swipe of the frame and fires the matching camera trigger;
// the camera's animation graph decides which screen that leads to from where it stands. Every
// swipe also keeps the match flow's camera-screen routine running for 1.5 s, so the panels of
// the screen reached are shown when the move ends.
class TransitionHandler : public Component {
public:
    Ref<Animator> animator;
    Ref<ClickHandler> click;
    Ref<GameFlowScript> gameFlow;

    static constexpr float kSwipeMoveTime = 1.5f;

    static void describe(TypeBuilder<TransitionHandler>& t);

    void start() override;
    void update() override;
    // Stops the info panel's tooltips and clears the four swipe triggers, so that at most one
    // pending camera move remains.
    void ResetTriggers();

private:
    void lookUp();
};

}  // namespace kw
