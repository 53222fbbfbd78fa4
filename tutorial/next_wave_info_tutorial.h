// The step that introduces the next-wave information.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed.
class NextWaveInfoTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<NextWaveInfoTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
