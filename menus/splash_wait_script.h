// The splash screen's hand-over to the start scene.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// Shows the splash for a fixed span of real time (so a paused clock cannot hold it), then loads
// "StartScene" in the background; the start scene replaces the splash once it is built.
class SplashWaitScript : public Component {
public:
    static constexpr double kSplashSeconds = 3.5;

    static void describe(TypeBuilder<SplashWaitScript>& t);

    void start() override;
    Routine ChangeScene();
};

}  // namespace kw
