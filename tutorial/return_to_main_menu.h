// The step that shows the way back to the main menu.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed.
class ReturnToMainMenu : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<ReturnToMainMenu>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
