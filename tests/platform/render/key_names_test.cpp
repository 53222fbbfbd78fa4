// Window system key names to the names the game reads.
#include <gtest/gtest.h>

#include "platform/render/game_window.h"

namespace kw {
namespace {

// Runs window system key names through gameKeyName and compares each result with the name the game
// expects. Different keys may share a result, as AC Back and Escape do, and a lower-case letter
// comes back as its capital.
TEST(GameKeyName, BackKeyLettersAndEditingKeys) {
    struct Case {
        const char* window;
        const char* game;
    };
    const Case cases[] = {{"Escape", "Escape"},
                          {"AC Back", "Escape"},
                          {"p", "P"},
                          {"P", "P"},
                          {"Backspace", "Backspace"},
                          {"Return", "Return"},
                          {"Keypad Enter", "Return"},
                          {"Space", "Space"},
                          {"F5", "F5"}};
    for (const Case& c : cases)
        EXPECT_EQ(gameKeyName(c.window), c.game) << c.window;
}

}  // namespace
}  // namespace kw
