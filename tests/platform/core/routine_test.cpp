// Timed routines: clocks, ordering, stopping, and ownership.
#include <gtest/gtest.h>

#include "test_components.h"

namespace kw::test {
namespace {

// Drives coroutine routines through a component and checks which clock or phase wakes them, in
// what order, and what ends them. The component's coroutines leave traces in counters or in a list
// supplied by the test. The fixture registers the type, attaches one instance and steps once, so a
// test starts with a component that is already running. Tests start routines, advance the engine,
// and compare the traces.
class Waiter : public Component {
public:
    int resumed = 0;
    int ticks = 0;
    // Borrowed from the test and null by default. update() checks it, but the routines that write
    // to it do not, so it must be set before they start.
    std::vector<std::string>* order = nullptr;

    Routine gameWait(double s) {
        co_await waitSeconds(s);
        ++resumed;
    }
    Routine realWait(double s) {
        co_await waitRealSeconds(s);
        ++resumed;
    }
    Routine ticker() {
        for (;;) {
            // Counting comes before the wait, so starting the routine already adds one. The loop
            // has no exit and ends only when the routine is stopped.
            ++ticks;
            co_await nextFrame();
        }
    }
    // The name is taken by value because the coroutine keeps its own copy across waits; a
    // reference to a temporary would dangle after the first one.
    Routine tagged(std::string name, int frames) {
        for (int i = 0; i < frames; ++i)
            co_await nextFrame();
        order->push_back(name);
    }
    Routine child() {
        co_await waitSeconds(0.1);
        order->push_back("child");
    }
    Routine parent() {
        order->push_back("parent begins");
        // Awaiting another routine suspends this one until that routine has finished.
        co_await child();
        order->push_back("parent ends");
    }
    Routine endOfFrameNote() {
        co_await endOfFrame();
        order->push_back("end of frame");
    }
    Routine BuildTimer() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
    void update() override {
        if (order)
            order->push_back("update");
    }
    // Registering the member function under a string is what lets startRoutine() find it by name
    // alone.
    static void describe(TypeBuilder<Waiter>& t) { t.routine("BuildTimer", &Waiter::BuildTimer); }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.types().add<Waiter>("Waiter");
        waiter = &engine.createObject("W").addComponent<Waiter>();
        engine.step();
    }
    Engine engine;
    Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, GameTimeWaitResumesAfterThirtyFramesAtScaleOne) {
    waiter->startRoutine(waiter->gameWait(0.5));
    // The wait of 0.5 s covers 30 frames, so it must still be pending after 29.
    engine.step(29);
    EXPECT_EQ(waiter->resumed, 0);
    engine.step(1);
    EXPECT_EQ(waiter->resumed, 1);
}

TEST_F(RoutineTest, PausedGameTimeHoldsGameWaitsButNotRealTimeWaits) {
    engine.clock().timeScale = 0;
    waiter->startRoutine(waiter->gameWait(0.5));
    waiter->startRoutine(waiter->realWait(0.5));
    waiter->startRoutine(waiter->ticker());
    engine.step(600);
    EXPECT_EQ(waiter->resumed, 1) << "only the real-time wait ends";
    EXPECT_GT(waiter->ticks, 500) << "frame waits go on while paused";
    engine.clock().timeScale = 1;
    // No game time passed during the 600 paused frames, so the game wait still needs its full 30.
    engine.step(30);
    EXPECT_EQ(waiter->resumed, 2);
}

TEST_F(RoutineTest, StoppingByNameStopsOnlyThatName) {
    // Both routines run the same body; only the first carries a name, and that name is what the
    // stop call goes by.
    waiter->startRoutine("BuildTimer", waiter->ticker());
    RoutineHandle other = waiter->startRoutine(waiter->ticker());
    engine.step(3);
    EXPECT_EQ(waiter->runningRoutines(), 2);
    waiter->stopRoutine("BuildTimer");
    EXPECT_EQ(waiter->runningRoutines(), 1);
    EXPECT_TRUE(engine.scheduler().isRunning(other));
    int before = waiter->ticks;
    engine.step(2);
    // One ticker is left, adding one per step. Had both survived, the count would have risen by 4.
    EXPECT_EQ(waiter->ticks, before + 2);
}

TEST_F(RoutineTest, StartByRegisteredName) {
    EXPECT_TRUE(waiter->startRoutine("BuildTimer"));
    // An unregistered name yields a handle that tests false instead of an exception.
    EXPECT_FALSE(waiter->startRoutine("NoSuchRoutine"));
    EXPECT_EQ(waiter->ticks, 1) << "a started routine runs to its first wait at once";
    waiter->stopRoutine("BuildTimer");
    engine.step(2);
    // The first tick came from the start call itself; once stopped, two more frames add nothing.
    EXPECT_EQ(waiter->ticks, 1);
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutines) {
    waiter->startRoutine(waiter->ticker());
    waiter->gameObject().setActive(false);
    EXPECT_EQ(waiter->runningRoutines(), 0);
    EXPECT_FALSE(waiter->startRoutine(waiter->ticker())) << "an inactive object runs nothing";
    waiter->gameObject().setActive(true);

    waiter->startRoutine(waiter->ticker());
    Ref<Waiter> handle(waiter);
    engine.destroy(waiter->gameObject());
    engine.step();
    EXPECT_FALSE(handle);
    // Checking the scheduler as well shows that the routine is gone from it, not just cut off from
    // its component.
    EXPECT_EQ(engine.scheduler().liveCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineResumesItsCallerWhenDone) {
    std::vector<std::string> order;
    waiter->order = &order;
    waiter->startRoutine(waiter->parent());
    engine.advance(0.2);
    // The component logs an update in each frame, which would bury the three entries of interest.
    std::erase(order, "update");
    EXPECT_EQ(order, (std::vector<std::string>{"parent begins", "child", "parent ends"}));
}

TEST_F(RoutineTest, FrameWaitsResumeInTheOrderTheyBeganAfterUpdate) {
    std::vector<std::string> order;
    waiter->order = &order;
    waiter->startRoutine(waiter->tagged("first", 1));
    waiter->startRoutine(waiter->endOfFrameNote());
    // Started after the end-of-frame note yet logged before it: the phase of a wait decides first,
    // and starting order counts within a phase.
    waiter->startRoutine(waiter->tagged("second", 1));
    engine.step();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "first", "second", "end of frame"}));
}

TEST_F(RoutineTest, ARoutineMayStopItsOwnComponent) {
    struct Self : Component {
        int after = 0;
        Routine run() {
            // Runs while this very coroutine is executing, inside startRoutine(). Its frame cannot
            // be destroyed at that moment, so the body continues to the next wait and is not
            // resumed from there.
            stopAllRoutines();
            co_await nextFrame();
            ++after;
        }
    };
    engine.types().add<Self>("Self");
    Self& s = engine.createObject("S").addComponent<Self>();
    s.startRoutine(s.run());
    engine.step(3);
    EXPECT_EQ(s.after, 0);
    EXPECT_EQ(s.runningRoutines(), 0);
}

TEST_F(RoutineTest, ConditionWaitsAreTestedEveryFrame) {
    struct Cond : Component {
        bool flag = false;
        bool done = false;
        Routine run() {
            // The lambda reads flag through the component each time it is tested, so a later
            // change by the test is seen.
            co_await waitUntil([this] { return flag; });
            done = true;
        }
    };
    engine.types().add<Cond>("Cond");
    Cond& c = engine.createObject("C").addComponent<Cond>();
    c.startRoutine(c.run());
    engine.step(10);
    EXPECT_FALSE(c.done);
    c.flag = true;
    // A single step is enough for the changed flag to be noticed and the routine to finish.
    engine.step();
    EXPECT_TRUE(c.done);
}

}  // namespace
}  // namespace kw::test
