// A game in a real window for tests: the window and the runtime, frames run as the game runs
// them, and mouse events pushed through the window's own event queue.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"
#include "platform/render/game_window.h"
#include "tests/platform/render/mesa_pin.h"

namespace kw::test {

class WindowGameTest : public ::testing::Test {
protected:
    // Opens the window and the game, on a settings file of the test's own; skips the test when
    // no window can be made. The driver SDL_VIDEODRIVER asks for is the one the window must get,
    // so that a run meant for a real X window cannot pass on another driver.
    void openGame(glm::ivec2 size) {
        std::string error;
        WindowOptions options;
        options.size = size;
        options.vsync = false;
        window = GameWindow::open(options, error);
        if (!window)
            GTEST_SKIP() << "no window could be made: " << error;
        const std::string driver = SDL_GetCurrentVideoDriver();
        std::printf("video driver: %s\n", driver.c_str());
        RecordProperty("videoDriver", driver);
        if (const char* wanted = std::getenv("SDL_VIDEODRIVER")) {
            EXPECT_NE(std::string(wanted).find(driver), std::string::npos)
                << "asked for " << wanted;
        }
        RuntimeOptions runtimeOptions;
        runtimeOptions.contentDir = KW_TEST_CONTENT_DIR;
        runtimeOptions.settingsFile = settings;
        runtime = std::make_unique<GameRuntime>(runtimeOptions);
    }
    void TearDown() override {
        pinMesaLibraries();
        runtime.reset();
        window.reset();
        std::filesystem::remove(settings);
    }
    Engine& engine() { return runtime->engine(); }

    // One frame as the game runs it: window events, a fixed step and, unless `draw` is false,
    // a drawn frame (a software rasteriser makes drawing every frame of a long run slow).
    void frame(bool draw = true) {
        window->pollEvents(engine().input(), [](std::string_view) {});
        engine().step();
        if (draw)
            window->renderFrame(engine(), engine().clock().realTime);
    }
    // Draws every tenth frame and the last.
    void frames(int n) {
        for (int i = 1; i <= n; ++i)
            frame(i % 10 == 0 || i == n);
    }
    // A left-button event at `at`, in window units with y down; motion is with the button held.
    static void push(Uint32 type, glm::ivec2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = at.x;
            e.motion.y = at.y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // A mouse stroke with the button held, in `moves` steps and a frame per event; the frame of
    // the release is drawn, the others only when `drawEachFrame`.
    void stroke(glm::ivec2 from, glm::ivec2 to, int moves, bool drawEachFrame = false) {
        push(SDL_MOUSEBUTTONDOWN, from);
        frame(drawEachFrame);
        for (int i = 1; i <= moves; ++i) {
            push(SDL_MOUSEMOTION, from + (to - from) * i / moves);
            frame(drawEachFrame);
        }
        push(SDL_MOUSEBUTTONUP, to);
        frame(true);
    }

    std::filesystem::path settings =
        std::filesystem::temp_directory_path() / fmt::format("kw-window-{}.json", ::getpid());
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<GameRuntime> runtime;
};

}  // namespace kw::test
