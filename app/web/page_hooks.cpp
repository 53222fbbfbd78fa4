// The functions the module exports to the page (EXPORTED_FUNCTIONS in CMakeLists.txt). Each
// answers JSON text, valid until the next call. They read the game or hand it what the page's
// own elements collected; the player's inputs themselves come only as the browser's events.
#include "app/web/page_hooks.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include <emscripten/emscripten.h>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"
#include "platform/render/web/web_canvas.h"
#include "platform/ui/pointer_router.h"

namespace {

std::string answer;

const char* give(const kw::Json& j) {
    answer = j.dump(-1, ' ', false, kw::Json::error_handler_t::replace);
    return answer.c_str();
}

kw::Json pagePoint(glm::vec2 canvasPoint) {
    const kw::CanvasMapping map = kw::pageCanvas()->pointerMapping();
    const glm::vec2 up = map.canvasToWindowBottomUp(canvasPoint);
    return kw::Json::array({up.x, map.window.y - up.y});
}

}  // namespace

extern "C" {

// One console command on the running game (docs/architecture.md lists them). Commands that run
// frames run them at once, outside the page's frame loop: the page's tests keep to reading.
EMSCRIPTEN_KEEPALIVE const char* kw_console(const char* line) {
    kw::Console* console = kw::pageConsole();
    if (!console)
        return give({{"error", "the game has not started"}});
    kw::Json j = console->execute(line);
    return give(j);
}

// Where a tap lands to hit the object at PATH, in the page's CSS pixels (origin top left); null
// when it is not on the screen.
EMSCRIPTEN_KEEPALIVE const char* kw_page_point(const char* path) {
    kw::GameRuntime* runtime = kw::pageRuntime();
    if (!runtime)
        return give(nullptr);
    kw::GameObject* object = runtime->engine().find(path);
    if (!object)
        return give(nullptr);
    auto at = runtime->screenPointOf(*object);
    return give(at ? pagePoint(*at) : kw::Json(nullptr));
}

// A point of the 1920x1080 reference canvas (origin bottom left) in the page's CSS pixels.
EMSCRIPTEN_KEEPALIVE const char* kw_canvas_point(double x, double y) {
    if (!kw::pageCanvas())
        return give(nullptr);
    return give(pagePoint({static_cast<float>(x), static_cast<float>(y)}));
}

// Text the player typed into the page's input element, for the focused text field.
EMSCRIPTEN_KEEPALIVE void kw_type_text(const char* text) {
    if (kw::GameRuntime* runtime = kw::pageRuntime())
        runtime->pointer().typeText(text);
}

EMSCRIPTEN_KEEPALIVE const char* kw_counters() {
    const kw::PageCounters* c = kw::pageCounters();
    if (!c)
        return give(nullptr);
    return give({{"stepped", c->stepped},
                 {"drawn", c->drawn},
                 {"stepMilliseconds", c->stepMilliseconds},
                 {"drawMilliseconds", c->drawMilliseconds}});
}

// Runs a console script on a game of its own (offline, with a scratch settings file), as
// kingsward-console does, and answers its lines: the browser build's half of the check that
// both builds play the same match for the same seed and commands.
EMSCRIPTEN_KEEPALIVE const char* kw_run_script(const char* script) {
    static int runs = 0;
    const std::filesystem::path settings = "/tmp/script-" + std::to_string(++runs) + ".json";
    std::string out;
    try {
        kw::RuntimeOptions options;
        options.contentDir = "/content";
        options.settingsFile = settings;
        kw::GameRuntime runtime(options);
        kw::Console console(runtime);
        std::istringstream in(script);
        std::string line;
        while (!console.quitRequested() && std::getline(in, line)) {
            kw::Json a = console.execute(line);
            if (a.is_null())
                continue;
            out += a.dump(-1, ' ', false, kw::Json::error_handler_t::replace);
            out += '\n';
        }
    } catch (const std::exception& e) {
        out += kw::Json{{"error", e.what()}}.dump() + "\n";
    }
    std::error_code ignored;
    std::filesystem::remove(settings, ignored);
    answer = out;
    return answer.c_str();
}

// The match scene with a fight of `count` test units on the lane, set up as
// bench/render/render_bench.cpp's BM_MatchFrame sets it up, for measuring frames in the page.
// The test units are not shipped: `units` is the text of their template file, added to the
// page's templates the first time.
EMSCRIPTEN_KEEPALIVE const char* kw_stage_fight(int count, const char* units) {
    kw::GameRuntime* runtime = kw::pageRuntime();
    if (!runtime)
        return give({{"error", "the game has not started"}});
    kw::Engine& engine = runtime->engine();
    try {
        const kw::Json file = kw::Json::parse(units);
        std::vector<kw::Json> pending;
        for (const kw::Json& entry :
             file.contains("templates") ? file["templates"] : kw::Json::array({file}))
            if (!engine.findTemplate(entry.value("name", "")))
                pending.push_back(entry);
        // A template goes in after those it names ("template:Name").
        while (!pending.empty()) {
            auto ready = std::find_if(pending.begin(), pending.end(), [&](const kw::Json& e) {
                const std::string text = e.dump();
                return std::none_of(pending.begin(), pending.end(), [&](const kw::Json& other) {
                    return &other != &e && text.find("\"template:" + other.value("name", "") +
                                                     "\"") != std::string::npos;
                });
            });
            if (ready == pending.end())
                throw std::runtime_error("the templates name each other in a ring");
            engine.addTemplate(*ready, "the benchmark's test units");
            pending.erase(ready);
        }
    } catch (const std::exception& e) {
        return give({{"error", std::string("the test units: ") + e.what()}});
    }
    auto load = engine.loadScene("GameScene");
    engine.step();
    if (load->failed())
        return give({{"error", load->error()}});
    kw::pageConsole()->execute("call StartGameMenu.StartSettingsScript.StartGame");
    const kw::GameObject* legion = engine.findTemplate("Test Archer");
    const kw::GameObject* minion = engine.findTemplate("Test Grunt");
    kw::GameObject* minions = engine.find("MinionsAlive");
    if (!legion || !minion)
        return give({{"error", "the test units are not in the content"}});
    for (int i = 0; i < count; ++i) {
        const bool ours = i < count / 2;
        const int k = ours ? i : i - count / 2, row = k / 15, column = k % 15;
        const glm::vec3 at{88.0f + static_cast<float>(column) * 3.2f, 0.0f,
                           (ours ? 108.0f : 78.0f) - static_cast<float>(row) * 3.0f};
        engine.instantiate(ours ? *legion : *minion, at, glm::quat(1, 0, 0, 0),
                           ours ? nullptr : minions);
    }
    return give({{"ok", true}});
}

}  // extern "C"
