// The game's window: an SDL2 window with an OpenGL ES 3 context, its input fed to the engine,
// and offscreen captures. The only way game-side code reaches SDL or GL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/canvas_mapping.h"
#include "platform/render/renderer.h"

namespace kw {

class Engine;
class InputState;

struct WindowOptions {
    std::string title = "Kingsward";
    glm::ivec2 size{1280, 720};
    // A hidden window only hosts the GL context for captures (the console's screenshots). With
    // no display it uses SDL's offscreen driver (EGL on Mesa), unless SDL_VIDEODRIVER says else.
    bool hidden = false;
    bool vsync = true;
    // A frame that would look exactly as the one shown is not drawn (benchmarks turn it off to
    // compare).
    bool skipUnchangedFrames = true;
};

// Maps a window system key name to the name the game reads: "Escape" (and a phone's back
// button) for the back key, capital letters for letters, "Backspace" and "Return" for editing;
// others keep the window system's name.
std::string gameKeyName(std::string_view windowKeyName);

class GameWindow {
public:
    static std::unique_ptr<GameWindow> open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Feeds pending events to the input state (pointer in reference-canvas points) and typed
    // text to `typed`; false once the player has asked to close the window.
    bool pollEvents(InputState& input, const std::function<void(std::string_view)>& typed);
    // Draws the engine's current frame and shows it; a frame that would look exactly as the
    // one shown is skipped (FrameStats::drawn false), unless the window system asked for a
    // redraw.
    FrameStats renderFrame(Engine& engine, double seconds);
    // Draws the current frame at `size` into an offscreen target and waits until it is done.
    bool drawOffscreen(Engine& engine, glm::ivec2 size, double seconds, std::string& error,
                       FrameStats* stats = nullptr);
    // The same, read back as RGBA rows, top first.
    bool capture(Engine& engine, glm::ivec2 size, double seconds, std::vector<uint8_t>& rgba,
                 std::string& error);

    glm::ivec2 drawableSize() const;
    CanvasMapping pointerMapping() const;  // window units to canvas

private:
    struct Impl;
    explicit GameWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA pixels (rows top first) as a PNG.
bool writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace kw
