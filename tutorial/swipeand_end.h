// The step that sends the player back to the lane before the end.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed.
class SwipeandEnd : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<SwipeandEnd>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
