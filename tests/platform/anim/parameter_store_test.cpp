// Animation parameters: declared kinds, unknown names, triggers and their reset.
#include <gtest/gtest.h>

#include "anim_fixtures.h"
#include "platform/anim/parameter_store.h"

namespace kw::test {
namespace {

// Exercises a store of typed values kept under names, where reads and writes must match the
// declared kind. The helper here returns a fresh store by value, so no test sees another's
// changes. It declares a bool, an int, a float and two triggers, with explicit defaults for the
// int and the float. The tests then cover matching access, setting and clearing triggers, and
// misuse, which they judge by the values read back and by the captured log.
AnimParameterStore cameraParameters() {
    AnimParameterStore p;
    p.setOwnerLabel("/Main Camera");
    p.declare("WaveCompleted", AnimParamKind::Bool);
    p.declare("Wave", AnimParamKind::Int, 4);
    p.declare("speed", AnimParamKind::Float, 0.5);
    p.declare("SwipeUp", AnimParamKind::Trigger);
    p.declare("SwipeDown", AnimParamKind::Trigger);
    return p;
}

TEST(AnimParameterStoreTest, DeclaredParametersReadBackWhatWasSet) {
    AnimParameterStore p = cameraParameters();
    EXPECT_FALSE(p.getBool("WaveCompleted"));
    EXPECT_EQ(p.getInteger("Wave"), 4) << "declared default";
    EXPECT_FLOAT_EQ(p.getFloat("speed"), 0.5f);

    p.setBool("WaveCompleted", true);
    p.setInteger("Wave", -31);
    p.setFloat("speed", 2.25f);
    EXPECT_TRUE(p.getBool("WaveCompleted"));
    EXPECT_EQ(p.getInteger("Wave"), -31);
    EXPECT_FLOAT_EQ(p.getFloat("speed"), 2.25f);
}

TEST(AnimParameterStoreTest, TriggersStaySetUntilResetOneByOneOrAllAtOnce) {
    AnimParameterStore p = cameraParameters();
    p.setTrigger("SwipeUp");
    // A trigger is a flag, not a counter: two sets followed by a single reset leave it clear.
    p.setTrigger("SwipeUp");
    EXPECT_TRUE(p.isTriggerSet("SwipeUp"));
    EXPECT_TRUE(p.getBool("SwipeUp")) << "a trigger reads as a bool too";
    EXPECT_FALSE(p.isTriggerSet("SwipeDown"));

    p.resetTrigger("SwipeUp");
    EXPECT_FALSE(p.isTriggerSet("SwipeUp")) << "setting twice does not count twice";

    p.setTrigger("SwipeUp");
    p.setTrigger("SwipeDown");
    p.setBool("WaveCompleted", true);
    p.resetAllTriggers();
    EXPECT_FALSE(p.isTriggerSet("SwipeUp"));
    EXPECT_FALSE(p.isTriggerSet("SwipeDown"));
    EXPECT_TRUE(p.getBool("WaveCompleted")) << "bools are not triggers";
}

TEST(AnimParameterStoreTest, UnknownOrMistypedNamesAreIgnoredAndReportedOncePerName) {
    LogCapture log;
    AnimParameterStore p = cameraParameters();
    for (int frame = 0; frame < 3; ++frame) {
        p.setBool("Buildmode", true);   // not declared
        p.setTrigger("WaveCompleted");  // a bool, not a trigger
        p.setBool("Wave", true);        // an int
    }
    // Reading the undeclared name gives false and adds no second warning, since the setter has
    // already reported it.
    EXPECT_FALSE(p.getBool("Buildmode"));
    EXPECT_FALSE(p.getBool("WaveCompleted")) << "a mistyped write changes nothing";
    EXPECT_EQ(p.getInteger("Wave"), 4);
    EXPECT_EQ(p.getInteger("Missing"), 0);
    EXPECT_FLOAT_EQ(p.getFloat("Wave"), 0.0f) << "an int read as a float is a mistyped read";

    EXPECT_EQ(log.count("'Buildmode'"), 1) << "one warning however often it is set";
    EXPECT_EQ(log.count("'WaveCompleted'"), 1);
    // Three bool writes and one float read misuse this name, yet it is logged once. The quotes in
    // the pattern keep it from matching 'WaveCompleted'.
    EXPECT_EQ(log.count("'Wave'"), 1);
    EXPECT_EQ(log.count("'Missing'"), 1);
    // Calling front() on an empty vector is undefined, so the test must stop here if nothing was
    // captured.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.front().find("/Main Camera"), std::string::npos) << log.lines.front();
    EXPECT_EQ(log.count("SwipeUp"), 0) << "declared names never warn";
}

}  // namespace
}  // namespace kw::test
