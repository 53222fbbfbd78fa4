// The first step: the welcome.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow (the welcome sign); holds the build phase; completes when its button is pressed.
class TutorialStart : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<TutorialStart>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
