// The step that has the player swipe down for the start-the-wave-now button.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase. A swipe down completes it and has the match flow offer the
// start-the-wave-now button, as a swipe down does in a match.
class NextWaveTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<NextWaveTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
