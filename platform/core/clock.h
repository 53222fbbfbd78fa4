// The engine's clocks: game time (scaled, pausable), real time, and the frame counter.
#pragma once

#include <cstdint>

namespace kw {

struct Clock {
    // Every simulation frame is this long; the window runs whole frames from an accumulator.
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    double time = 0;      // game seconds since start: stands still at time scale 0
    double realTime = 0;  // unscaled seconds since start: always advances
    // Seconds of shown frames: real time as the player sees it, whatever the game's speed
    // (a step of a frame that runs three is a third of 1/60 s). For what the interface shows,
    // such as how long a message stays; the game's rules read time or realTime, which count
    // whole steps and so play the same at every speed.
    double shownTime = 0;
    float deltaTime = 0;          // this frame's game-time step
    float unscaledDeltaTime = 0;  // this frame's real-time step
    float timeScale = 1;
    uint64_t frameCount = 0;
    // How many fixed steps each shown frame runs: the game's speed while a fight runs faster
    // (2 or 3), else 1. The match sets it; the frame loops read it (app/runtime/frame_stepper.h).
    // Game time still advances by whole 1/60 s steps, so a faster match plays the same steps.
    int stepsPerFrame = 1;
};

}  // namespace kw
