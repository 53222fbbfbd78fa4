// The window's main loop.
#include "app/game/window_loop.h"

#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"
#include "platform/render/game_window.h"
#include "platform/ui/pointer_router.h"

namespace kw {

// Runs one frame in a fixed order: events feed the engine's input, the elapsed real time is
// stepped, then the result is drawn and paced.
bool WindowLoop::frame() {
    Engine& engine = runtime_.engine();
    const bool open = window_.pollEvents(
        engine.input(), [this](std::string_view text) { runtime_.pointer().typeText(text); });
    const auto now = std::chrono::steady_clock::now();
    stepper_.advance(engine, std::chrono::duration<double>(now - last_).count());
    last_ = now;
    if (afterSteps)
        afterSteps();
    if (window_.renderFrame(engine, engine.clock().realTime).drawn)
        ++framesDrawn_;
    if (paced)
        pacer_.wait();
    // A close request still lets this frame step and draw before the caller stops.
    return open;
}

}  // namespace kw
