// The step that waits for the player to select a unit.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase. Swipes are switched off (the object "SwipeManager" hidden) so
// that taps on units are not read as strokes; completes when the info panel has a selected unit.
class UnitInfoTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<UnitInfoTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
