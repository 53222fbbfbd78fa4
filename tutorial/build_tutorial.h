// The step that waits for the player to build a first unit.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase. The King carries the legionnaire tag, so a second tagged object
// means the player has placed a unit.
class BuildTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<BuildTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
