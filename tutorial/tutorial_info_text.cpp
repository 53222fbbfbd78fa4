// The step that switches swipes on and teaches the gesture.
#include "tutorial/tutorial_info_text.h"

#include "platform/core/game_object.h"

namespace kw {

void TutorialInfoText::describe(TypeBuilder<TutorialInfoText>& t) {
    describeTutorial(t);
}

void TutorialInfoText::IsHappening() {
    holdBuildPhase();
    setCameraTransitions(false);
    if (GameObject* swipes = swipeManagerObject(); swipes && !swipes->activeSelf())
        swipes->setActive(true);
    if (recognisedSwipe() == Swipe::Down)
        complete();
}

}  // namespace kw
