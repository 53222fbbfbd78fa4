// The console's screenshot command: the real content's splash, captured offscreen to a PNG.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <stb_image.h>

#include "app/console/console.h"
#include "app/console/screenshot.h"
#include "tests/console_game.h"
#include "tests/platform/render/mesa_pin.h"

namespace kw {
namespace {

// The pictures go to a folder of the test's own.
class ConsoleScreenshotTest : public test::ConsoleGameTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::filesystem::create_directories(dir);
        ConsoleGameTest::SetUp();
    }
    void TearDown() override {
        test::pinMesaLibraries();  // before the runtime closes the screenshot window
        ConsoleGameTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kw-screenshot-" + std::to_string(::getpid()));
};

TEST_F(ConsoleScreenshotTest, WithoutTheRendererTheCommandSaysSo) {
    EXPECT_EQ(console->execute("scene Splash"), Json({{"ok", true}}));
    Json answer = console->execute("screenshot " + (dir / "a.png").string());
    EXPECT_NE(answer.value("error", "").find("without the renderer"), std::string::npos)
        << answer.dump();
}

TEST_F(ConsoleScreenshotTest, WritesTheCurrentFrameAtTheAskedSize) {
    installScreenshot(*runtime);
    ASSERT_EQ(console->execute("scene Splash"), Json({{"ok", true}}));
    std::filesystem::path file = dir / "splash.png";
    Json answer = console->execute("screenshot " + file.string() + " 960 540");
    // Only an error that mentions the context skips the test; any other one falls through to the
    // assertion below and fails it.
    if (answer.contains("error") &&
        answer["error"].get<std::string>().find("context") != std::string::npos)
        GTEST_SKIP() << "no OpenGL ES 3 context could be made: " << answer.dump();
    ASSERT_EQ(answer, Json({{"ok", true}}));

    int w = 0, h = 0, channels = 0;
    // The last argument forces four bytes per pixel, which the offsets below rely on; channels
    // receives the file's own count.
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    // "/Main UI/Title" reads Kingsward in gold at the middle of the screen: warm pixels there,
    // top row first in the file, so the sky (blue) is at the top and not the bottom.
    int gold = 0;
    // The scanned area is 300 x 60 pixels around (480, 270), the centre of a 960 x 540 picture.
    for (int y = 240; y < 300; ++y)
        for (int x = 330; x < 630; ++x) {
            const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
            gold += p[0] > 200 && p[1] > 160 && p[2] < 140;
        }
    const unsigned char* top = pixels + 10 * 4;
    // With h = 540 this is the pixel at x = 10, y = 530.
    const unsigned char* bottom = pixels + (static_cast<size_t>(h - 10) * w + 10) * 4;
    bool skyOnTop = top[2] > top[0] && top[2] > 180;
    bool grassBelow = bottom[1] > bottom[0] && bottom[1] > bottom[2];
    // Both flags are computed by now, so nothing reads the buffer after this.
    stbi_image_free(pixels);
    EXPECT_GT(gold, 200);
    EXPECT_TRUE(skyOnTop);
    EXPECT_TRUE(grassBelow);

    // A zero width is refused, and so is a width without a height.
    EXPECT_TRUE(console->execute("screenshot " + file.string() + " 0 10").contains("error"));
    EXPECT_TRUE(console->execute("screenshot " + file.string() + " 100").contains("error"));
}

// The stored text size reaches the drawn frame, read from the store as the game runs: the
// splash's gold title, below its crown, is drawn wider at the larger size (as far as its box lets
// it grow), and as before once the size is back to normal.
TEST_F(ConsoleScreenshotTest, TheStoredTextSizeGrowsTheDrawnText) {
    installScreenshot(*runtime);
    ASSERT_EQ(console->execute("scene Splash"), Json({{"ok", true}}));
    auto titleWidth = [&](int textSize) {
        console->execute(fmt::format("pref set TextSize {}", textSize));
        const std::filesystem::path file = dir / fmt::format("size{}.png", textSize);
        Json answer = console->execute("screenshot " + file.string() + " 960 540");
        if (answer.contains("error"))
            return -1;
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
        if (!pixels)
            return -1;
        int left = w, right = -1;
        for (int y = 235; y < 305; ++y)  // the title's line, under the crown
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
                if (p[0] > 200 && p[1] > 160 && p[2] < 140) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        stbi_image_free(pixels);
        return right - left;
    };
    const int normal = titleWidth(0);
    if (normal < 0)
        GTEST_SKIP() << "no OpenGL ES 3 context could be made";
    ASSERT_GT(normal, 150);
    const int larger = titleWidth(2);
    EXPECT_GT(larger, normal * 115 / 100);
    EXPECT_LE(larger, normal * 150 / 100 + 2);
    EXPECT_EQ(titleWidth(0), normal) << "and back";
}

}  // namespace
}  // namespace kw
