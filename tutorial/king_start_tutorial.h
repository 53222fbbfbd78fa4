// The step that takes the player up to the king screen.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase. A swipe up completes it: the worker buttons that earlier steps
// locked are unlocked, the camera moves up with the panels following for 1.5 s, and 50 ore pays
// for a first king upgrade.
class KingStartTutorial : public Tutorial {
public:
    static constexpr int kOreGift = 50;

    static void describe(TypeBuilder<KingStartTutorial>& t);

    void IsHappening() override;
};

}  // namespace kw
