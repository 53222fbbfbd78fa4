// The step that waits for a tap anywhere on the screen.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button (a screen-wide catcher) is pressed.
class ClickAnywhereTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<ClickAnywhereTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
