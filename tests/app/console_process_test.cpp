// The console program itself: commands on standard input, one JSON line out per command; and
// the computer player told in words.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {

// The lines a command prints on standard output.
std::vector<std::string> outputOf(const std::string& command) {
    // The pipe is read to its end before it is closed, so the program can finish writing. If the
    // pipe cannot be opened, the result is an empty list.
    std::vector<std::string> lines;
    if (FILE* out = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::string line;
        while (std::fgets(buffer, sizeof buffer, out)) {
            // fgets stops at a line break or a full buffer, so a line of 5000 characters comes in
            // two pieces. They are joined until the line break arrives, and then stored as one
            // entry without it.
            line += buffer;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                lines.push_back(line);
                line.clear();
            }
        }
        EXPECT_EQ(::pclose(out), 0) << command;
    }
    return lines;
}

// Feeds the script to a new console process and returns its answers. The tag keeps the files of
// two runs in one test process apart, since their process id is the same.
std::vector<std::string> runConsole(const std::string& script, const std::string& tag) {
    auto dir = std::filesystem::temp_directory_path();
    auto input = dir / fmt::format("kw-console-{}-{}.txt", ::getpid(), tag);
    auto settings = dir / fmt::format("kw-console-{}-{}.json", ::getpid(), tag);
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the shell opens it.
    std::ofstream(input) << script;
    std::string command =
        fmt::format("'{}' --content '{}' --settings '{}' < '{}' 2>/dev/null", KW_CONSOLE_BIN,
                    KW_TEST_CONTENT_DIR, settings.string(), input.string());
    std::vector<std::string> lines = outputOf(command);
    std::filesystem::remove(input);
    std::filesystem::remove(settings);
    return lines;
}

TEST(ConsoleProcessTest, AnswersEveryCommandOnItsOwnLineAndRepeatsWithTheSameSeed) {
    const std::string script =
        "seed 9\n"
        "# comments and blank lines print nothing\n"
        "\n"
        "scene GameScene\n"
        "call /Main Camera.Animator.SetTrigger [\"SwipeUp\"]\n"
        "get /Main Camera.Transform.position\n"
        "frobnicate\n"
        "get /Main Camera.GameObject.name\n"
        "quit\n"
        "get /Main Camera.GameObject.name\n";
    std::vector<std::string> first = runConsole(script, "a");
    // Of the ten script lines, the comment, the blank line and the command after quit give no
    // answer, which leaves seven. The exact size also guards the indexes up to 6 below.
    ASSERT_EQ(first.size(), 7u) << "one line per command up to quit";
    EXPECT_EQ(first[0], R"({"ok":true})");
    EXPECT_EQ(first[3], R"({"value":[113.0,90.0,155.0]})");
    EXPECT_EQ(first[4], R"({"error":"unknown command 'frobnicate'"})");
    EXPECT_EQ(first[5], R"({"value":"Main Camera"})") << "the console goes on after an error";
    EXPECT_EQ(first[6], R"({"ok":true})");
    // The second run has its own settings file, so equal answers cannot come from values the first
    // one saved.
    EXPECT_EQ(first, runConsole(script, "b"));
}

// A command line the console refuses: it says why on standard error and exits with 2, before
// reading a single command.
TEST(ConsoleProcessTest, BadCommandLinesAreRefusedWithTheirReason) {
    // The folder serves two cases: given as a script it is the wrong kind of path, and a name
    // inside the empty folder is a content path that does not exist.
    auto folder = std::filesystem::temp_directory_path() / fmt::format("kw-console-{}", ::getpid());
    std::filesystem::create_directories(folder);
    const std::string content = fmt::format("--content '{}'", KW_TEST_CONTENT_DIR);
    const struct {
        std::string args;
        std::string reason;
    } cases[] = {
        {content + " --seed abc", "--seed takes a whole number, not 'abc'"},
        {content + " --seed 12x", "--seed takes a whole number, not '12x'"},
        {content + " --seed -3", "--seed takes a whole number, not '-3'"},
        {content + " '" + folder.string() + "'", "is a folder, not a script"},
        {"--content '" + (folder / "none").string() + "'", "no content folder"},
    };
    for (const auto& c : cases) {
        // The order of the redirections matters: standard error is first sent to the pipe, then
        // standard output alone is thrown away. Swapped, both would be lost. The piped quit ends a
        // console that wrongly accepts its arguments, so the test fails instead of waiting.
        std::string command =
            fmt::format("echo quit | '{}' {} 2>&1 >/dev/null", KW_CONSOLE_BIN, c.args);
        std::string said;
        // Stays -1 when the pipe cannot be opened, which the check below does not take for exit
        // code 2.
        int status = -1;
        if (FILE* out = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, out))
                said += buffer;
            status = ::pclose(out);
        }
        // pclose returns a wait status, not the exit code itself, so the macros unpack it. In a
        // shell pipeline that status comes from the last command, here the console and not echo.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args << ": " << status;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.args << ": " << said;
    }
    std::filesystem::remove_all(folder);
}

// The computer player told in words: a line when the match begins and one per cleared wave with
// the gold, the ore and the King's health, then how it ended and the end window's lines, and no
// JSON at all.
TEST(ConsoleProcessTest, TheWatchedBotTellsEachWaveAndTheEndWindowInWords) {
    // No wave cap is given, because the checks below need a match that goes on until the King
    // falls.
    const std::vector<std::string> lines = outputOf(fmt::format(
        "'{}' --content '{}' --bot --watch --difficulty Impossible --strategy cheapest --seed 2 "
        "2>/dev/null",
        KW_CONSOLE_BIN, KW_TEST_CONTENT_DIR));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "The computer player plays Impossible as Humans (seed 2).");
    EXPECT_EQ(lines[1].rfind("Before the first wave: ", 0), 0u) << lines[1];
    int waves = 0;
    size_t fell = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_NE(line.front(), '{') << "no JSON: " << line;
        // rfind with position 0 can match only at the very start, so it is a prefix test. The
        // number must be one more than the waves counted so far, so a skipped or repeated wave
        // fails.
        if (line.rfind("Wave ", 0) == 0) {
            EXPECT_EQ(line.rfind(fmt::format("Wave {} cleared: ", waves + 1), 0), 0u) << line;
            ++waves;
        }
        if (line.rfind("Wave ", 0) == 0 || line.rfind("Before the first wave", 0) == 0) {
            for (const char* part : {" gold, ", " ore, ", "the King at ", " health; bought "})
                EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        }
        if (line.rfind("The King fell in wave ", 0) == 0)
            fell = i;
    }
    ASSERT_GT(fell, 0u) << "the match ends with the King's fall";
    EXPECT_GE(waves, 1);
    // The King falls in the wave after the last cleared one: with 4 waves cleared, the line must
    // name wave 5.
    EXPECT_EQ(lines[fell].rfind(fmt::format("The King fell in wave {} after ", waves + 1), 0), 0u)
        << lines[fell];
    // The end window as the player reads it, its wave the one the King fell in.
    ASSERT_GT(lines.size(), fell + 3);
    EXPECT_EQ(lines[fell + 1], "  Your King has fallen");
    EXPECT_EQ(lines[fell + 2], fmt::format("  Wave reached: {}", waves + 1));
    EXPECT_EQ(lines.back().rfind("  Diamonds earned: ", 0), 0u) << lines.back();
}

}  // namespace
