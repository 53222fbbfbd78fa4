// The game's drawing surface in a web page: a WebGL 2 context on the page's canvas element,
// sized to the element at the device's pixel ratio. The web build's stand-in for GameWindow.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/canvas_mapping.h"
#include "platform/render/renderer.h"

namespace kw {

class Engine;

struct WebCanvasOptions {
    std::string selector = "#canvas";
    // Drawing buffers beyond this many device pixels per CSS pixel cost fill rate that a phone's
    // GPU (or a software renderer) cannot spare and that the low-poly picture does not need.
    double maxPixelRatio = 2.0;
};

class WebCanvas {
public:
    static std::unique_ptr<WebCanvas> open(const WebCanvasOptions& options, std::string& error);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Matches the drawing buffer to the element's size (which the page's layout sets), then
    // draws the engine's current frame; the browser shows it when the frame callback returns.
    FrameStats renderFrame(Engine& engine, double seconds);

    // The element's size in CSS pixels, and the drawing buffer's in device pixels.
    glm::vec2 cssSize() const;
    glm::ivec2 drawableSize() const { return drawable_; }
    // CSS pixels of the element (origin top left) to the reference canvas, as the pointer wants.
    CanvasMapping pointerMapping() const { return CanvasMapping::fit(cssSize()); }

private:
    WebCanvas() = default;
    WebCanvasOptions options_;
    int context_ = 0;
    glm::ivec2 drawable_{0};
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace kw
