// kingsward in a web page: the same game as the window, its frames run on the browser's
// animation frames. Whole fixed steps of 1/60 s run from the real time between them, at the
// game's speed, through the same stepper as app/game, so a run with the same seed and the same
// inputs on the same frames plays the same match as the desktop and the headless console.
#include <cstdio>
#include <memory>
#include <string>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "app/console/console.h"
#include "app/runtime/frame_stepper.h"
#include "app/runtime/game_runtime.h"
#include "app/web/page_hooks.h"
#include "platform/core/content_loader.h"
#include "platform/core/log.h"
#include "platform/input/web_input.h"
#include "platform/render/web/web_canvas.h"
#include "platform/settings/web_settings_medium.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/text_field.h"
#include "platform/web_audio/web_audio_system.h"

namespace {

// Where the page says the server is: "?server=HOST:PORT", or "?port=N" on the page's own
// host, else the page's own host on port 7350, so a phone reaches the server the page came from.
EM_JS(char*, kw_page_server_address, (), {
    var query = new URLSearchParams(window.location.search);
    var host = window.location.hostname || "127.0.0.1";
    var text = query.get("server") || (host + ":" + (query.get("port") || "7350"));
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(void, kw_page_started, (), {
    if (Module.onGameStarted)
        Module.onGameStarted();
});

EM_JS(void, kw_page_failed, (const char* reason), {
    if (Module.onGameFailed)
        Module.onGameFailed(UTF8ToString(reason));
});

// The page raises the phone's keyboard through an input element of its own while a text field
// of the game has the focus.
EM_JS(void, kw_page_typing, (int on), {
    if (Module.onTyping)
        Module.onTyping(!!on);
});

kw::BackendAddress serverAddress() {
    char* text = kw_page_server_address();
    std::string address = text;
    std::free(text);
    if (auto parsed = kw::BackendAddress::parse(address))
        return *parsed;
    kw::log::warning("the page names no server at '{}'; using the default", address);
    return kw::BackendAddress{};
}

struct WebGame {
    explicit WebGame(kw::RuntimeOptions options) : runtime(std::move(options)) {}

    kw::GameRuntime runtime;
    std::unique_ptr<kw::WebCanvas> canvas;
    std::unique_ptr<kw::WebInput> input;
    std::unique_ptr<kw::WebAudioSystem> audio;
    kw::Console console{runtime};
    double last = 0;
    kw::FrameStepper stepper;
    bool typing = false;
    kw::PageCounters counters;
};

WebGame* game = nullptr;

void frame(void*) {
    WebGame& g = *game;
    kw::Engine& engine = g.runtime.engine();
    const double now = emscripten_get_now() / 1000.0;
    const double stepStart = emscripten_get_now();
    g.counters.stepped += g.stepper.advance(engine, now - g.last);
    g.counters.stepMilliseconds += emscripten_get_now() - stepStart;
    g.last = now;
    g.audio->update(engine);
    const bool typing = g.runtime.pointer().focusedField() != nullptr;
    if (typing != g.typing) {
        g.typing = typing;
        kw_page_typing(typing ? 1 : 0);
    }
    const double start = emscripten_get_now();
    g.canvas->renderFrame(engine, engine.clock().realTime);
    g.counters.drawMilliseconds += emscripten_get_now() - start;
    ++g.counters.drawn;
}

}  // namespace

namespace kw {

GameRuntime* pageRuntime() {
    return game ? &game->runtime : nullptr;
}
Console* pageConsole() {
    return game ? &game->console : nullptr;
}
WebCanvas* pageCanvas() {
    return game ? game->canvas.get() : nullptr;
}
PageCounters* pageCounters() {
    return game ? &game->counters : nullptr;
}

}  // namespace kw

int main() {
    try {
        kw::RuntimeOptions options;
        options.contentDir = "/content";  // preloaded into the page's file system
        options.settingsMedium = [] { return std::make_unique<kw::WebSettingsMedium>(); };
        game = new WebGame(std::move(options));  // lives as long as the page
        std::string error;
        game->canvas = kw::WebCanvas::open(kw::WebCanvasOptions{}, error);
        if (!game->canvas) {
            kw_page_failed(error.c_str());
            return 1;
        }
        kw::Engine& engine = game->runtime.engine();
        game->input = std::make_unique<kw::WebInput>(engine.input(), [](glm::vec2 at) {
            return game->canvas->pointerMapping().windowToCanvas(at);
        });
        game->audio = kw::WebAudioSystem::open();
        game->runtime.connectBackend(serverAddress());
        auto first = engine.loadScene(0);
        engine.step();  // activates the first scene
        if (first->failed()) {
            kw_page_failed(first->error().c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        kw_page_failed(e.what());
        return 1;
    }
    game->last = emscripten_get_now() / 1000.0;
    kw_page_started();
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
