// Holds the window's drawn frames to a steady rate when the display does not (no vsync, or a
// vsync that a virtual display ignores), so the loop sleeps instead of drawing frames nobody
// sees.
#pragma once

#include <chrono>
#include <thread>

namespace kw {

// Each frame has a deadline one interval after the last. A frame done early sleeps until its
// deadline; a frame done late goes on at once, and one more than `kMaxLag` late starts the
// deadlines afresh rather than rushing frames to make up for a stall. Where vsync holds the
// swap to the display, the swap has already waited and the pacer rarely sleeps.
class FramePacer {
public:
    using Wall = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMaxLag{100};

    explicit FramePacer(double framesPerSecond)
        : interval_(std::chrono::duration_cast<Wall::duration>(
              std::chrono::duration<double>(1.0 / framesPerSecond))) {}

    // When the frame that ends at `now` should hand over to the next one.
    Wall::time_point deadline(Wall::time_point now) {
        if (next_ == Wall::time_point{} || now - next_ > kMaxLag)
            next_ = now;
        const Wall::time_point until = next_ > now ? next_ : now;
        next_ += interval_;
        return until;
    }
    // Sleeps until the deadline of the frame that ends now.
    void wait() {
        const Wall::time_point now = Wall::now();
        const Wall::time_point until = deadline(now);
        if (until > now)
            std::this_thread::sleep_until(until);
    }
    Wall::duration interval() const { return interval_; }

private:
    Wall::duration interval_;
    Wall::time_point next_{};
};

}  // namespace kw
