// The step that switches swipes on and teaches the gesture.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// No arrow; holds the build phase. While current the camera transitions stay off and the object
// "SwipeManager" is switched on; a swipe down completes it.
class TutorialInfoText : public Tutorial {
public:
    static void describe(TypeBuilder<TutorialInfoText>& t);

    void IsHappening() override;
};

}  // namespace kw
