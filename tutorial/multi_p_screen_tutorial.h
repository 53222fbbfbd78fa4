// The step that swipes the camera right.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase. A swipe right completes it and moves the camera right, with the
// panels following for 1.5 s.
class MultiPScreenTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<MultiPScreenTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
