// kingsward: the game in a window (app/game/window_loop.h runs its frames). It takes no
// options: configuration is scene data and settings.
#include <cstdio>

#include "app/game/window_loop.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/content_loader.h"
#include "platform/core/log.h"
#include "platform/render/game_window.h"
#ifdef KW_HAS_AUDIO
#include "platform/audio/audio_system.h"
#endif

// Brings the game up in order, then loops on frames until the player closes the window. The
// runtime loads settings and content, the network client starts, the window opens, and scene 0 is
// loaded before the first frame. Exit code 2 means an argument was given, 1 a failed window, first
// scene or content load, and 0 a normal close.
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

        // Built only now because its frame clock starts at construction: time spent loading is not
        // counted as game time.
        kw::WindowLoop loop(runtime, *window);
#ifdef KW_HAS_AUDIO
        if (audio)
            loop.afterSteps = [&audio, &engine] { audio->update(engine); };
#endif
        while (loop.frame()) {
        }
    } catch (const kw::ContentError& e) {
        std::fprintf(stderr, "kingsward: %s\n", e.what());
        return 1;
    }
    return 0;
}
