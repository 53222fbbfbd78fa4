// Holds frames to the wall clock: a run that plays against another player, whose game runs in
// real time, must not race ahead of it.
#pragma once

#include <chrono>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace kw {

// As an engine system it waits, at the start of each frame, until one frame's time has passed
// since the last. A run that falls behind (a slow frame) catches up without sleeping, but by
// no more than a quarter second of frames.
class RealTimePacer : public EngineSystem {
public:
    void onInput(Engine&) override {
        using Wall = std::chrono::steady_clock;
        const auto frame = std::chrono::duration_cast<Wall::duration>(
            std::chrono::duration<double>(Clock::kFrameSeconds));
        const Wall::time_point now = Wall::now();
        if (next_ == Wall::time_point{} || now - next_ > std::chrono::milliseconds(250))
            next_ = now;
        if (next_ > now)
            std::this_thread::sleep_until(next_);
        next_ += frame;
    }

private:
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace kw
