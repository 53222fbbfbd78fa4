// The window's frame pacing on a made-up clock: frames done early wait for their turn at sixty a
// second, a late frame goes on at once and the ones after it catch up, and a stall starts the
// deadlines afresh instead of rushing frames. And the stepper that turns the real time of a
// frame into steps at the game's speed.
#include <gtest/gtest.h>

#include "app/runtime/frame_pacer.h"
#include "app/runtime/frame_stepper.h"
#include "platform/core/engine.h"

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

// Counts the steps it sees and, on the step named, changes the steps a frame asks for, as the
// match does when a fight starts, ends or is paused.
class SpeedSwitch : public EngineSystem {
public:
    uint64_t at = 0;
    int to = 1;
    void onInput(Engine& engine) override {
        ++steps;
        if (engine.clock().frameCount == at)
            engine.clock().stepsPerFrame = to;
    }
    int steps = 0;
};

TEST(FrameStepperTest, EachSixtiethOfRealTimeRunsTheStepsAFrameAsksFor) {
    Engine engine;
    SpeedSwitch steps;
    engine.addSystem(steps);
    FrameStepper stepper;
    const double frame = Clock::kFrameSeconds;

    // One step a frame: a quarter second of real time is 15 steps, and a part of a frame waits
    // (a quarter of a frame stays over throughout, clear of rounding).
    EXPECT_EQ(stepper.advance(engine, frame * 0.25), 0);
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_EQ(stepper.advance(engine, 0.25), 15);
    EXPECT_EQ(stepper.advance(engine, frame * 0.5), 0);
    EXPECT_EQ(stepper.advance(engine, frame * 0.5), 1);
    // Three steps a frame: three game seconds a real second, each step still 1/60 s long.
    engine.clock().stepsPerFrame = 3;
    const double before = engine.clock().time;
    EXPECT_EQ(stepper.advance(engine, frame * 12), 36);
    EXPECT_NEAR(engine.clock().time - before, 0.6, 1e-9);
    EXPECT_FLOAT_EQ(engine.clock().deltaTime, static_cast<float>(frame));
    // A stall catches up a quarter second at most: 15 frames, not 60.
    EXPECT_EQ(stepper.advance(engine, 1.0), 15 * 3);
    EXPECT_EQ(stepper.advance(engine, -1.0), 0);

    // A change in the first step of a frame holds for the rest of that frame.
    steps.at = engine.clock().frameCount + 1;
    steps.to = 1;
    EXPECT_EQ(FrameStepper::runFrame(engine), 1);
    EXPECT_EQ(FrameStepper::runFrame(engine), 1);
    steps.at = engine.clock().frameCount + 1;
    steps.to = 2;
    EXPECT_EQ(FrameStepper::runFrame(engine), 2);
    EXPECT_EQ(FrameStepper::runFrame(engine), 2);
    // Fewer than one asks for one: a frame always moves the game on.
    engine.clock().stepsPerFrame = 0;
    EXPECT_EQ(FrameStepper::runFrame(engine), 1);
    EXPECT_EQ(FrameStepper::framesIn(1.0), 60);
    EXPECT_EQ(steps.steps, 60 + 1 + 36 + 45 + 1 + 1 + 2 + 2 + 1);
    engine.removeSystem(steps);
}

}  // namespace
}  // namespace kw
