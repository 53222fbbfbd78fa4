// The window's frame pacing on a made-up clock: frames done early wait for their turn at sixty a
// second, a late frame goes on at once and the ones after it catch up, and a stall starts the
// deadlines afresh instead of rushing frames.
#include <gtest/gtest.h>

#include "app/runtime/frame_pacer.h"

namespace kw {
namespace {

using namespace std::chrono_literals;
using Wall = FramePacer::Wall;

TEST(FramePacerTest, EarlyFramesWaitLateOnesCatchUpAndAStallStartsAfresh) {
    FramePacer pacer(60.0);
    const auto frame = pacer.interval();
    EXPECT_NEAR(std::chrono::duration<double>(frame).count(), 1.0 / 60.0, 1e-9);
    const Wall::time_point t0 = Wall::time_point{} + 1h;
    // The first frame starts the deadlines and goes on at once.
    EXPECT_EQ(pacer.deadline(t0), t0);
    // Frames that take 2 ms are held to one each interval, on a grid that does not drift.
    for (int k = 1; k <= 120; ++k)
        ASSERT_EQ(pacer.deadline(t0 + frame * (k - 1) + 2ms), t0 + frame * k) << "frame " << k;
    // A frame of 25 ms ends after its deadline: no wait, nor for the next while it is still
    // behind; the one after has caught up and waits for its deadline on the same grid, so the
    // rate holds on average.
    const Wall::time_point grid = t0 + frame * 121;
    EXPECT_EQ(pacer.deadline(grid + 25ms), grid + 25ms);
    EXPECT_EQ(pacer.deadline(grid + 27ms), grid + 27ms);
    EXPECT_EQ(pacer.deadline(grid + 29ms), grid + frame * 2);
    // A stall of half a second: the deadlines start again from its end, with no burst of frames.
    const Wall::time_point after = grid + frame * 2 + 500ms;
    EXPECT_EQ(pacer.deadline(after), after);
    EXPECT_EQ(pacer.deadline(after + 1ms), after + frame);
}

TEST(FramePacerTest, TheRateIsTheOneAskedFor) {
    for (double fps : {30.0, 60.0, 144.0}) {
        FramePacer pacer(fps);
        const Wall::time_point t0 = Wall::time_point{} + 1h;
        pacer.deadline(t0);
        Wall::time_point last = t0;
        for (int k = 0; k < 10; ++k)
            last = pacer.deadline(last);  // a frame that takes no time at all
        EXPECT_NEAR(std::chrono::duration<double>(last - t0).count(), 10.0 / fps, 1e-6) << fps;
    }
}

}  // namespace
}  // namespace kw
