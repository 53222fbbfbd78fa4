// The step that swipes the camera back to the build screen and hands camera control back to the
// player.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase. A swipe left completes it: the camera moves left, the camera-screen
// panels follow for a second, and from then on the player's own swipes move the camera again.
class BacktoBuildTutorial : public Tutorial {
public:
    static void describe(TypeBuilder<BacktoBuildTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
