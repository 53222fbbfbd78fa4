// The step that has the player hire a mercenary.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when the mercenary panel (the object tagged
// "sendOverlay") holds at least one mercenary to send.
class SendTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<SendTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
