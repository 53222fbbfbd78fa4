// The whole tutorial played from the console by the script a new player's taps, drags and
// swipes make: from the main menu's tutorial button to the first scene of the game.
#include <fstream>
#include <set>
#include <string>

#include "tests/tutorial/tutorial_fixture.h"

namespace kw::test {
namespace {

using ScriptedRunTest = TutorialTest;

TEST_F(ScriptedRunTest, TheScriptCompletesEveryStepAndReturnsToTheFirstScene) {
    std::ifstream script(std::filesystem::path(KW_SOURCE_DIR) / "scripts" / "tutorial.console");
    ASSERT_TRUE(script) << "scripts/tutorial.console";

    std::set<int> visited;
    int last = -1;
    bool enteredTutorial = false;
    int watch = -1;
    size_t steps = 0;
    std::string line;
    while (std::getline(script, line)) {
        const Json answer = run(line);
        if (!line.empty() && line.front() != '#') {
            ASSERT_FALSE(answer.contains("error")) << line << " -> " << answer.dump();
        }
        const int now = current();
        if (now < 0)
            continue;
        if (!enteredTutorial) {
            enteredTutorial = true;
            watch = orderOf("Watch");
            steps = manager().tutorials.size();
        }
        ASSERT_GE(now, last) << "the tutorial never goes back, at: " << line;
        last = now;
        visited.insert(now);
    }
    ASSERT_TRUE(enteredTutorial) << "the tutorial button opened the tutorial scene";
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(engine().activeScene().buildIndex(), 0);

    // Every order was current once, except that the wave's end takes exactly one of the two
    // steps after the step that watches it.
    std::set<int> expected;
    for (int order = 0; order < static_cast<int>(steps); ++order)
        expected.insert(order);
    const bool cleared = visited.count(watch + 2) && !visited.count(watch + 1);
    expected.erase(cleared ? watch + 1 : watch + 2);
    EXPECT_EQ(visited, expected);
}

}  // namespace
}  // namespace kw::test
