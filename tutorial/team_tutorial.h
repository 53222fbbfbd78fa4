// The step that waits for the player to pick a team.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; no hold. The team choice starts the match, which lets the camera follow swipes; the
// tutorial moves the camera itself, so completing this step switches that off again.
class TeamTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<TeamTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
