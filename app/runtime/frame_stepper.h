// Turns real time into the game's fixed steps, for every loop that shows frames: the window, the
// browser page and the console's `advance-real`. The game's speed lives here and nowhere else.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace kw {

// Each whole 1/60 s of real time is one shown frame, and a shown frame runs as many fixed steps
// as `Clock::stepsPerFrame` asks (1, or 2 or 3 in a faster fight). The count is read again after
// every step, so a pause, or the end of a fight, that comes in the first step of a frame holds
// the rest of it to one step. Since only the number of steps per frame changes, never their
// length, a match plays the same steps at every speed.
class FrameStepper {
public:
    // After a stall (a dragged window, a hidden tab, a breakpoint) the game catches up at most
    // this much real time, rather than running a burst of frames the player never sees.
    static constexpr double kMaxCatchUp = 0.25;

    // Adds the real time since the last call (at most kMaxCatchUp) and runs the shown frames
    // it completes; answers the steps run.
    int advance(Engine& engine, double realSeconds) {
        accumulator_ += std::min(std::max(realSeconds, 0.0), kMaxCatchUp);
        int steps = 0;
        while (accumulator_ >= Clock::kFrameSeconds) {
            steps += runFrame(engine);
            accumulator_ -= Clock::kFrameSeconds;
        }
        return steps;
    }

    // The steps of one shown frame; answers how many ran.
    static int runFrame(Engine& engine) {
        int steps = 0;
        do {
            engine.step();
            ++steps;
        } while (steps < engine.clock().stepsPerFrame);
        return steps;
    }

    // The shown frames `realSeconds` of real time hold, as the loops count them.
    static long framesIn(double realSeconds) {
        return static_cast<long>(std::ceil(realSeconds / Clock::kFrameSeconds - 1e-6));
    }

private:
    double accumulator_ = 0;
};

}  // namespace kw
