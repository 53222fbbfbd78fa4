// WebGL 2 through emscripten's html5 API; the renderer's OpenGL ES 3 calls map onto it.
#include "platform/render/web/web_canvas.h"

#include <algorithm>
#include <cmath>

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include "platform/render/gl_util.h"

namespace kw {

std::unique_ptr<WebCanvas> WebCanvas::open(const WebCanvasOptions& options, std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    // As the desktop window: no multisampling, whose cost a software renderer shows at once.
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attrs.failIfMajorPerformanceCaveat = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(options.selector.c_str(), &attrs);
    // Emscripten returns a handle above zero on success; zero or a negative result code means
    // there is no context.
    if (context <= 0) {
        error = "this browser cannot draw with WebGL 2";
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    std::unique_ptr<WebCanvas> canvas(new WebCanvas());
    canvas->options_ = options;
    // Stored before the renderer is created, so that if this fails, the destructor still destroys
    // the context.
    canvas->context_ = context;
    canvas->renderer_ = Renderer::create(error);
    if (!canvas->renderer_)
        return nullptr;
    return canvas;
}

WebCanvas::~WebCanvas() {
    if (context_ > 0) {
        emscripten_webgl_make_context_current(context_);
        // GL objects must be freed while their context is current and alive. Left to the member's
        // own destruction, this would happen after the context is gone.
        renderer_.reset();
        emscripten_webgl_destroy_context(context_);
    }
}

glm::vec2 WebCanvas::cssSize() const {
    double w = 0, h = 0;
    emscripten_get_element_css_size(options_.selector.c_str(), &w, &h);
    // At least 1 by 1, so a hidden or collapsed element never yields an empty drawing buffer.
    return {static_cast<float>(std::max(w, 1.0)), static_cast<float>(std::max(h, 1.0))};
}

FrameStats WebCanvas::renderFrame(Engine& engine, double seconds) {
    const glm::vec2 css = cssSize();
    // maxPixelRatio must be at least 1 for clamp to be valid. With a limit of 2, an 800 by 600
    // element at ratio 3 gets 1600 by 1200 pixels.
    const double ratio =
        std::clamp(emscripten_get_device_pixel_ratio(), 1.0, options_.maxPixelRatio);
    const glm::ivec2 pixels{static_cast<int>(std::lround(css.x * ratio)),
                            static_cast<int>(std::lround(css.y * ratio))};
    // Setting a canvas's size clears it and reallocates its buffer even when nothing changed, so
    // this runs only on a new size. drawable_ starts at zero, so the first frame gets here.
    if (pixels != drawable_) {
        emscripten_set_canvas_element_size(options_.selector.c_str(), pixels.x, pixels.y);
        drawable_ = pixels;
    }
    emscripten_webgl_make_context_current(context_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return renderer_->render(engine, drawable_, seconds);
}

}  // namespace kw
