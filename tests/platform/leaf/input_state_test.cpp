// Per-frame edges and levels of the primary pointer, the back key and named keys.
#include "platform/input/input_state.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Feeds press, move and release calls into an InputState and checks what it answers within a
// frame. Down and up are edges that last until the next beginFrame(), held is a level that carries
// over, and the pointer position stays at the last one given. Each frame runs in the same order:
// beginFrame(), then the events, then the queries. Named keys follow the same edge and level rules
// as the pointer.
TEST(InputState, PointerPressHoldRelease) {
    InputState in;
    in.beginFrame();
    in.pointerPress({100.0f, 900.0f});
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerUp());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(100.0f, 900.0f));

    in.beginFrame();
    in.pointerMove({300.0f, 880.0f});
    EXPECT_FALSE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(300.0f, 880.0f));

    in.beginFrame();
    in.pointerRelease({350.0f, 870.0f});
    EXPECT_FALSE(in.pointerDown());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_TRUE(in.pointerUp());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(350.0f, 870.0f));

    in.beginFrame();
    EXPECT_FALSE(in.pointerUp());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(350.0f, 870.0f));
}

// The console taps by pressing and releasing in one frame.
TEST(InputState, TapWithinOneFrameShowsBothEdges) {
    InputState in;
    in.beginFrame();
    in.pointerPress({960.0f, 540.0f});
    in.pointerRelease({960.0f, 540.0f});
    // Both edges stand although the pointer is no longer held. Comparing the held level of one
    // frame with the last would miss such a tap, so the events themselves have to record the
    // edges.
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    in.beginFrame();
    EXPECT_FALSE(in.pointerDown());
    EXPECT_FALSE(in.pointerUp());
}

TEST(InputState, RepeatedPressOrReleaseIsNoNewEdge) {
    InputState in;
    in.beginFrame();
    in.pointerRelease({1.0f, 1.0f});  // release without a press
    EXPECT_FALSE(in.pointerUp());
    in.pointerPress({1.0f, 1.0f});
    // Drops the down edge of the first press, so a down edge seen below could only come from the
    // second.
    in.beginFrame();
    in.pointerPress({2.0f, 2.0f});  // a second press while held only moves the pointer
    EXPECT_FALSE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(2.0f, 2.0f));

    in.keyPress("P");
    in.beginFrame();
    in.keyPress("P");  // key repeat
    EXPECT_FALSE(in.keyDown("P"));
    EXPECT_TRUE(in.keyHeld("P"));
}

TEST(InputState, NamedKeysAreIndependent) {
    InputState in;
    in.beginFrame();
    in.keyPress("P");
    in.keyPress("Space");
    EXPECT_TRUE(in.keyDown("P"));
    EXPECT_TRUE(in.keyDown("Space"));
    EXPECT_FALSE(in.keyHeld("Q"));
    EXPECT_FALSE(in.keyHeld("p"));  // names are exact

    in.beginFrame();
    in.keyRelease("P");
    EXPECT_TRUE(in.keyUp("P"));
    EXPECT_FALSE(in.keyHeld("P"));
    EXPECT_FALSE(in.keyUp("Space"));
    EXPECT_TRUE(in.keyHeld("Space"));
    EXPECT_FALSE(in.keyUp("Q"));
}

TEST(InputState, BackKeyIsEscapeDownThisFrame) {
    InputState in;
    in.beginFrame();
    EXPECT_FALSE(in.backPressed());
    in.keyPress(kKeyEscape);
    EXPECT_TRUE(in.backPressed());
    in.beginFrame();
    EXPECT_FALSE(in.backPressed());  // held is not pressed again
    EXPECT_TRUE(in.keyHeld("Escape"));
}

TEST(InputState, ReleaseAllReportsReleaseEdges) {
    InputState in;
    in.beginFrame();
    in.pointerPress({5.0f, 6.0f});
    in.keyPress("A");
    in.beginFrame();
    // No position is passed, so the pointer stays at (5, 6). The up edges show in the frame of the
    // call, as with single releases.
    in.releaseAll();
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_TRUE(in.keyUp("A"));
    EXPECT_FALSE(in.keyHeld("A"));
    EXPECT_EQ(in.pointerPosition(), glm::vec2(5.0f, 6.0f));
}

}  // namespace
}  // namespace kw
