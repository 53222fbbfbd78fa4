// One drawn frame at 1280x720 with 300 low-poly units on a lane, shadows and interface, through
// whatever GL the machine has (Mesa's llvmpipe on a machine without a GPU): in a plain scene, and
// in the game's own match scene. And the interface's quads alone, at each text size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/game_window.h"
#include "platform/render/light.h"
#include "platform/render/render_components.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_batch.h"
#include "platform/ui/text_scale.h"
#include "platform/ui/ui_components.h"

namespace {

std::string unitsScene(int count, bool shadows) {
    std::string objects = R"(
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 42, -18], "rotation": [50, 0, 0],
       "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "shadowDistance": 140, "shadows": )" +
                          std::string(shadows ? "true" : "false") + R"(}]},
      {"name": "Ground", "position": [0, -0.5, 60], "components": [
        {"type": "MeshShape", "size": [300, 1, 300], "color": [0.42, 0.66, 0.33, 1],
         "castShadows": false}]},
      {"name": "Lane", "position": [0, 0.02, 60], "components": [
        {"type": "MeshShape", "size": [44, 0.05, 130], "color": [0.86, 0.76, 0.52, 1],
         "castShadows": false}]},
      {"name": "Main UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "components": [{"type": "WidgetRect", "anchorMin": [0, 1], "anchorMax": [1, 1],
          "offsetMin": [0, -90], "offsetMax": [0, 0]}, {"type": "Image", "sprite": "panel", "color": [0.1, 0.12, 0.2, 0.8]}],
         "children": [{"name": "Gold", "components": [{"type": "Text", "text": "Gold 1250   Ore 80   Wave 12",
           "fontSize": 40, "alignment": "Center"}]}]}]})";
    for (int i = 0; i < count; ++i) {
        // 15 abreast in 20 ranks: the whole crowd stays in the camera's view.
        float x = -20.0f + static_cast<float>(i % 15) * 2.9f;
        float z = 4.0f + static_cast<float>(i / 15) * 3.0f;
        objects += fmt::format(R"(,
      {{"name": "Unit", "position": [{}, 0, {}], "components": [{{"type": "MeshShape", "shape": "Composite",
        "teamSlot": {}, "parts": [
          {{"shape": "Capsule", "size": [1.4, 2.4, 1.4], "teamColor": true}},
          {{"shape": "Sphere", "size": [1.1, 1.1, 1.1], "offset": [0, 2.7, 0], "color": [0.95, 0.8, 0.65, 1]}},
          {{"shape": "Box", "size": [0.3, 0.3, 1.8], "offset": [0.8, 1.4, 0.6], "color": [0.7, 0.7, 0.75, 1]}}]}}]}})",
                               x, z, i < count / 2 ? 0 : 1);
    }
    return R"({"objects": [)" + objects + "]}";
}

// Arguments: the number of units, and whether the sun casts shadows.
void BM_DrawFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    kw::WindowOptions options;
    options.hidden = true;
    auto window = kw::GameWindow::open(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    kw::Engine engine;
    kw::registerCoreComponents(engine.types());
    kw::registerUiComponents(engine.types());
    kw::registerRenderComponents(engine.types());
    engine.loadSceneFromJson(
        kw::Json::parse(unitsScene(static_cast<int>(state.range(0)), state.range(1) != 0)),
        "Bench");
    engine.step();
    kw::FrameStats stats;
    double t = 0;
    for (auto _ : state) {
        if (!window->drawOffscreen(engine, {1280, 720}, t, error, &stats)) {
            state.SkipWithError(error.c_str());
            return;
        }
        t += 1.0 / 60.0;
    }
    state.counters["instances"] = stats.meshInstances;
    state.counters["shadowed"] = stats.shadowInstances;
    state.counters["draws"] = stats.meshGroups;
    state.counters["uiQuads"] = stats.uiQuads;
}
BENCHMARK(BM_DrawFrame)
    ->ArgNames({"units", "shadows"})
    ->Args({300, 1})
    ->Args({300, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    // The CPU column counts every thread of the process (the software rasteriser's too): on a
    // busy machine it varies less than the wall time.
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The game's own match scene on the build screen (lane, surroundings, interface, sun) with a
// crowd of test units fighting on the lane over and before the grid, each with its health bar.
// Arguments: the number of units, and what is left out to show its share of the frame (0
// nothing, 1 the sun's shadows, 2 the interface).
void BM_MatchFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    kw::WindowOptions options;
    options.hidden = true;
    auto window = kw::GameWindow::open(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    kw::RuntimeOptions runtimeOptions;
    runtimeOptions.contentDir = KW_BENCH_CONTENT_DIR;
    runtimeOptions.settingsFile =
        std::filesystem::temp_directory_path() / fmt::format("kw-bench-{}.json", ::getpid());
    kw::GameRuntime runtime(runtimeOptions);
    kw::Engine& engine = runtime.engine();
    auto load = engine.loadScene("GameScene");
    engine.step();
    if (load->failed()) {
        state.SkipWithError(load->error().c_str());
        return;
    }
    // Past the setup menu, as a match is played.
    kw::Console console(runtime);
    console.execute("call StartGameMenu.StartSettingsScript.StartGame");
    const kw::GameObject* legion = engine.findTemplate("Test Archer");
    const kw::GameObject* minion = engine.findTemplate("Test Grunt");
    kw::GameObject* minions = engine.find("MinionsAlive");
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        const bool ours = i < count / 2;
        const int k = ours ? i : i - count / 2, row = k / 15, column = k % 15;
        glm::vec3 at{88.0f + static_cast<float>(column) * 3.2f, 0.0f,
                     (ours ? 108.0f : 78.0f) - static_cast<float>(row) * 3.0f};
        engine.instantiate(ours ? *legion : *minion, at, glm::quat(1, 0, 0, 0),
                           ours ? nullptr : minions);
    }
    engine.advance(1.5);  // the camera settles, the two sides close in
    if (state.range(1) == 1) {
        std::vector<kw::Light*> suns;
        for (kw::GameObject* root : engine.liveRoots())
            root->getComponentsInChildren<kw::Light>(suns);
        for (kw::Light* sun : suns)
            sun->shadows = false;
    } else if (state.range(1) == 2) {
        if (kw::GameObject* ui = engine.find("Main UI"))
            ui->setActive(false);
    }
    kw::FrameStats stats;
    double t = 0;
    for (auto _ : state) {
        if (!window->drawOffscreen(engine, {1280, 720}, t, error, &stats)) {
            state.SkipWithError(error.c_str());
            break;
        }
        t += 1.0 / 60.0;
    }
    state.counters["instances"] = stats.meshInstances;
    state.counters["shadowed"] = stats.shadowInstances;
    state.counters["draws"] = stats.meshGroups;
    state.counters["bars"] = stats.billboardQuads;
    std::filesystem::remove(runtimeOptions.settingsFile);
}
BENCHMARK(BM_MatchFrame)
    ->ArgNames({"units", "without"})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({300, 2})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The interface of the match's build screen turned into quads, as every frame does before it
// draws (and to tell whether it must): at each of the player's text sizes, where every text
// that grows is fitted to its box. CPU only, no GL. Argument: the text size step.
void BM_InterfaceBatch(benchmark::State& state) {
    std::string error;
    std::unique_ptr<kw::UiAtlas> atlas =
        kw::UiAtlas::build(kw::kInterfaceFontPath, kw::kInterfaceBoldFontPath, error);
    if (!atlas) {
        state.SkipWithError(error.c_str());
        return;
    }
    kw::RuntimeOptions runtimeOptions;
    runtimeOptions.contentDir = KW_BENCH_CONTENT_DIR;
    runtimeOptions.settingsFile =
        std::filesystem::temp_directory_path() / fmt::format("kw-bench-ui-{}.json", ::getpid());
    kw::GameRuntime runtime(runtimeOptions);
    kw::Engine& engine = runtime.engine();
    kw::Console console(runtime);
    console.execute("scene GameScene");
    console.execute("call StartGameMenu.StartSettingsScript.StartGame");
    console.execute("advance 1.5");
    kw::UiBatch batch(*atlas);
    batch.setTextScale(kw::textScaleOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        batch.clear();
        batch.addCanvases(engine);
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["uiQuads"] = static_cast<double>(batch.quadCount());
    std::filesystem::remove(runtimeOptions.settingsFile);
}
BENCHMARK(BM_InterfaceBatch)
    ->ArgName("textSize")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
