// The step after the first wave: upgrading, and a swipe left.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Sets the time scale back to 1 (the failure step may have paused the game); arrow; holds the
// build phase. A swipe left completes it: the camera moves left, the panels follow for a
// second, and 80 gold pays for the next purchases.
class UpgradeTutorial : public Tutorial {
public:
    static constexpr int kGoldGift = 80;

    static void describe(TypeBuilder<UpgradeTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
