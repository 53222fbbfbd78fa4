// Offscreen captures of the console's current frame.
#include "app/console/screenshot.h"

#include <memory>
#include <stdexcept>

#include "app/runtime/game_runtime.h"
#include "platform/render/game_window.h"

namespace kw {

// Gives the runtime a hook that captures the engine's current state at the asked size and writes
// it as a PNG. The hidden window is opened at the first screenshot and kept for later ones; a
// failure at any step is thrown.
void installScreenshot(GameRuntime& runtime) {
    // Shared, so that copies of the hook use the same window.
    auto window = std::make_shared<std::unique_ptr<GameWindow>>();
    Engine& engine = runtime.engine();
    runtime.setScreenshotHook(
        [window, &engine](const std::filesystem::path& file, glm::ivec2 size) {
            std::string error;
            if (!*window) {
                WindowOptions options;
                options.hidden = true;
                options.size = {64, 64};
                *window = GameWindow::open(options, error);
                if (!*window)
                    throw std::runtime_error(error);
            }
            std::vector<uint8_t> rgba;
            if (!(*window)->capture(engine, size, engine.clock().realTime, rgba, error) ||
                !writePng(file, size, rgba, error))
                throw std::runtime_error(error);
        });
}

}  // namespace kw
