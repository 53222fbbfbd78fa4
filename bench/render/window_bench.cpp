// The window's own loop (app/game/window_loop.h) in a real window, paced as the game runs it and
// unpaced: the loop's frames and the frames drawn per second, and the cores the process uses
// (the software rasteriser's threads included), idle in the main menu and during a wave; and a
// wave at 1x and 3x.
// Run it under Xvfb, where vsync has no effect (docs/rendering.md).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <span>

#include <fmt/format.h>

#include "app/console/console.h"
#include "app/game/window_loop.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"
#include "platform/render/game_window.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Arguments: the screen (0 the main menu, 1 a wave of a single-player match) and the loop: 0 as
// it was before frame pacing (every frame drawn, as fast as the display takes them), 1 paced to
// 60 frames a second with every frame drawn, 2 as the game runs now (paced, and a frame that
// would look as the last one is not drawn).
void BM_WindowLoop(benchmark::State& state) {
    std::string error;
    kw::WindowOptions windowOptions;
    windowOptions.skipUnchangedFrames = state.range(1) == 2;
    auto window = kw::GameWindow::open(windowOptions, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    kw::RuntimeOptions options;
    options.contentDir = KW_BENCH_CONTENT_DIR;
    options.settingsFile =
        std::filesystem::temp_directory_path() / fmt::format("kw-window-bench-{}.json", ::getpid());
    std::filesystem::remove(options.settingsFile);
    {
        kw::GameRuntime runtime(options);
        kw::Console console(runtime);
        const char* const menu[] = {
            "scene StartScene", "advance 4",
            "tap-object /Main UI/StartGameMenu/MenuWindows/LoginMenu/OfflineButton", "advance 1"};
        const char* const wave[] = {
            "scene GameScene", "tap-object /Main UI/StartGameMenu/DifficultyChooser/Normal",
            "advance 0.5",     "tap-object /Main UI/StartGameMenu/TeamChooser/Humans",
            "advance 1.5",     "call GameFlow.GameFlowScript.GiveAllMineralsAtPrematureStart",
            "advance 3"};
        const bool inWave = state.range(0) == 1;
        for (const char* line :
             inWave ? std::span<const char* const>(wave) : std::span<const char* const>(menu)) {
            kw::Json answer = console.execute(line);
            if (answer.contains("error")) {
                state.SkipWithError(fmt::format("{}: {}", line, answer.dump()).c_str());
                return;
            }
        }
        kw::WindowLoop loop(runtime, *window);
        loop.paced = state.range(1) != 0;
        for (int i = 0; i < 30; ++i)  // the loop's clock settles
            loop.frame();
        const double cpu0 = processSeconds();
        const long drawn0 = loop.framesDrawn();
        const auto wall0 = std::chrono::steady_clock::now();
        for (auto _ : state)
            loop.frame();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["fps"] = static_cast<double>(state.iterations()) / wall;
        state.counters["drawnFps"] = static_cast<double>(loop.framesDrawn() - drawn0) / wall;
        state.counters["cores"] = (processSeconds() - cpu0) / wall;
        if (inWave)
            state.counters["waveActive"] =
                console.execute("get GameFlow.GameFlowScript.waveActive").value("value", false) ? 1
                                                                                                : 0;
    }
    std::filesystem::remove(options.settingsFile);
}
BENCHMARK(BM_WindowLoop)
    ->ArgNames({"wave", "loop"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A wave of a single-player match in the window's own loop, paced as the game runs it, at the
// chosen speed: how many game seconds a real second runs, beside the frames and the cores.
// Argument: the speed (1 or 3).
void BM_WaveAtSpeed(benchmark::State& state) {
    std::string error;
    kw::WindowOptions windowOptions;
    windowOptions.skipUnchangedFrames = true;
    auto window = kw::GameWindow::open(windowOptions, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    kw::RuntimeOptions options;
    options.contentDir = KW_BENCH_CONTENT_DIR;
    options.settingsFile = std::filesystem::temp_directory_path() /
                           fmt::format("kw-window-speed-bench-{}.json", ::getpid());
    std::filesystem::remove(options.settingsFile);
    {
        kw::GameRuntime runtime(options);
        runtime.settings().setInt("GameSpeed", static_cast<int>(state.range(0)));
        kw::Console console(runtime);
        const char* const wave[] = {
            "scene GameScene", "tap-object /Main UI/StartGameMenu/DifficultyChooser/Normal",
            "advance 0.5",     "tap-object /Main UI/StartGameMenu/TeamChooser/Humans",
            "advance 1.5",     "call GameFlow.GameFlowScript.GiveAllMineralsAtPrematureStart",
            "advance 1"};
        for (const char* line : wave) {
            kw::Json answer = console.execute(line);
            if (answer.contains("error")) {
                state.SkipWithError(fmt::format("{}: {}", line, answer.dump()).c_str());
                return;
            }
        }
        kw::Engine& engine = runtime.engine();
        kw::WindowLoop loop(runtime, *window);
        for (int i = 0; i < 30; ++i)  // the loop's clock settles
            loop.frame();
        const double cpu0 = processSeconds();
        const double game0 = engine.clock().time;
        const auto wall0 = std::chrono::steady_clock::now();
        for (auto _ : state)
            loop.frame();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["gameSecondsPerSecond"] = (engine.clock().time - game0) / wall;
        state.counters["fps"] = static_cast<double>(state.iterations()) / wall;
        state.counters["cores"] = (processSeconds() - cpu0) / wall;
        state.counters["waveActive"] =
            console.execute("get GameFlow.GameFlowScript.waveActive").value("value", false) ? 1 : 0;
    }
    std::filesystem::remove(options.settingsFile);
}
BENCHMARK(BM_WaveAtSpeed)
    ->ArgName("speed")
    ->Arg(1)
    ->Arg(3)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
