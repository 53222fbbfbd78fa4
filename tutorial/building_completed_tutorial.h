// The step that waits for the wave to begin.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; no hold, so the countdown runs or the player starts the wave early. Completes as soon
// as any minion is in the scene.
class BuildingCompletedTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<BuildingCompletedTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
