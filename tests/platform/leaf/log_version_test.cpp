// Log lines and their sink; the version string and its number for the back-end's check.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/version.h"

namespace kw {
namespace {

// Checks the exact text of log lines and the number made from a version string. LogTest installs a
// sink for each test that copies every line and its level into a vector, so a test logs first and
// compares afterwards. The game clock outlives a single test, so TearDown() removes it. The
// version tests share no state.
struct Captured {
    log::Level level;
    std::string line;
};

class LogTest : public ::testing::Test {
protected:
    std::vector<Captured> lines;
    // Declared after lines, so it is destroyed first and cannot write into a dead vector. The text
    // arrives as a view and is copied to keep it.
    log::ScopedSink capture{[this](log::Level level, std::string_view line) {
        lines.push_back({level, std::string(line)});
    }};
    void TearDown() override { log::setGameClock(nullptr); }
};

TEST_F(LogTest, OneLinePerMessageWithLevel) {
    log::info("wave {} started", 3);
    log::warning("{} left", "2 minions");
    log::error("plain");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, log::Level::Info);
    EXPECT_EQ(lines[0].line, "info: wave 3 started");
    EXPECT_EQ(lines[1].level, log::Level::Warning);
    EXPECT_EQ(lines[1].line, "warning: 2 minions left");
    EXPECT_EQ(lines[2].level, log::Level::Error);
    EXPECT_EQ(lines[2].line, "error: plain");
}

TEST_F(LogTest, GameClockStampsLinesWhileSet) {
    double now = 12.35;
    // The clock reads now by reference at each message, and 0.0 still gives a stamp; only a null
    // clock gives none.
    log::setGameClock([&] { return now; });
    log::info("a");
    now = 0.0;
    log::warning("b");
    log::setGameClock(nullptr);
    log::info("c");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].line, "12.350 info: a");
    EXPECT_EQ(lines[1].line, "0.000 warning: b");
    EXPECT_EQ(lines[2].line, "info: c");
}

TEST_F(LogTest, ScopedSinkPutsThePreviousSinkBack) {
    std::vector<std::string> inner;
    {
        log::ScopedSink nested(
            [&](log::Level, std::string_view line) { inner.emplace_back(line); });
        log::info("to inner");
    }
    log::info("to outer");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0], "info: to inner");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, "info: to outer");
}

// The first three parts weigh 100000, 1000 and 1: 2.10.3 is 200000 + 10000 + 3. A part that is not
// a plain number, or is too large, counts as 0, and a fourth is ignored.
TEST(Version, NumberFromVersionString) {
    struct Case {
        const char* version;
        int64_t number;
    };
    const Case cases[] = {
        {"1.4.2", 104002},         {"2.10.3", 210003},    {"1.5", 105000},
        {"0.1.0", 1000},           {"3", 300000},         {"", 0},
        {"1.2.3.4", 102003},       {"1.x.3", 100003},     {"1.2.3-beta", 102000},
        {"1..3", 100003},          {" 1. 2 .3 ", 102003}, {"1.2.", 102000},
        {"99999999999.1.1", 1001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versionNumber(c.version), c.number) << '"' << c.version << '"';
    }
    // Keeps versionNumber() usable in constant expressions.
    static_assert(versionNumber("1.4.2") == 104002);
}

TEST(Version, AppVersionIsAThreePartVersion) {
    const std::string_view v = appVersion();
    EXPECT_FALSE(v.empty());
    EXPECT_GT(versionNumber(v), 0) << v;
}

}  // namespace
}  // namespace kw
