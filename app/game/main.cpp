// kingsward: the game in a window. Whole fixed frames run from a real-time accumulator; the
// window draws after them. It takes no options: configuration is scene data and settings.
#include <chrono>
#include <cstdio>

#include "app/runtime/game_runtime.h"
#include "platform/core/content_loader.h"
#include "platform/core/log.h"
#include "platform/render/game_window.h"
#include "platform/ui/pointer_router.h"
#ifdef KW_HAS_AUDIO
#include "platform/audio/audio_system.h"
#endif

namespace {

constexpr double kFrame = 1.0 / 60.0;
// After a stall (a dragged window, a breakpoint) the game catches up at most this much, rather
// than running a burst of frames the player never sees.
constexpr double kMaxCatchUp = 0.25;

}  // namespace

int main(int argc, char**) {
    if (argc > 1) {
        std::fprintf(stderr, "kingsward takes no options\n");
        return 2;
    }
    try {
        kw::GameRuntime runtime;
        kw::Engine& engine = runtime.engine();
        runtime.connectBackend(kw::BackendAddress::fromSettings(runtime.settings()));
        std::string error;
        auto window = kw::GameWindow::open(kw::WindowOptions{}, error);
        if (!window) {
            std::fprintf(stderr, "kingsward: %s\n", error.c_str());
            return 1;
        }
#ifdef KW_HAS_AUDIO
        auto audio = kw::AudioSystem::open(error);
        if (!audio)
            kw::log::warning("no sound: {}", error);
#endif
        auto first = engine.loadScene(0);
        engine.step();  // activates the first scene
        if (first->failed()) {
            std::fprintf(stderr, "kingsward: %s\n", first->error().c_str());
            return 1;
        }

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        double accumulator = 0;
        bool running = true;
        while (running) {
            running = window->pollEvents(engine.input(), [&runtime](std::string_view text) {
                runtime.pointer().typeText(text);
            });
            auto now = Clock::now();
            accumulator += std::min(std::chrono::duration<double>(now - last).count(), kMaxCatchUp);
            last = now;
            while (accumulator >= kFrame) {
                engine.step();
                accumulator -= kFrame;
            }
#ifdef KW_HAS_AUDIO
            if (audio)
                audio->update(engine);
#endif
            window->renderFrame(engine, engine.clock().realTime);
        }
    } catch (const kw::ContentError& e) {
        std::fprintf(stderr, "kingsward: %s\n", e.what());
        return 1;
    }
    return 0;
}
