// The window's main loop, one drawn frame at a time: window events, the fixed 1/60 s steps the
// real time since the last frame holds (at the game's speed), the sound, the drawing, then the
// wait for the next frame.
#pragma once

#include <chrono>
#include <functional>

#include "app/runtime/frame_pacer.h"
#include "app/runtime/frame_stepper.h"

namespace kw {

class GameRuntime;
class GameWindow;

class WindowLoop {
public:
    static constexpr double kFramesPerSecond = 60.0;

    WindowLoop(GameRuntime& runtime, GameWindow& window) : runtime_(runtime), window_(window) {}

    // Runs after the frame's steps, before the drawing (the sound follows the game there).
    std::function<void()> afterSteps;
    // Off, frames are drawn as fast as the display takes them: with no vsync, as fast as the
    // machine draws. Benchmarks turn it off to compare.
    bool paced = true;

    // One frame: drawn, or skipped when it would look as the one shown; false once the player
    // has asked to close the window.
    bool frame();
    // Frames drawn so far (not those skipped as unchanged).
    long framesDrawn() const { return framesDrawn_; }

private:
    GameRuntime& runtime_;
    GameWindow& window_;
    FramePacer pacer_{kFramesPerSecond};
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    FrameStepper stepper_;
    long framesDrawn_ = 0;
};

}  // namespace kw
