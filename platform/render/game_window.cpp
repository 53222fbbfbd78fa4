// SDL2 window, GLES 3 context, event translation and offscreen captures.
#include "platform/render/game_window.h"

#include <cstdlib>

#include <SDL2/SDL.h>
#include <stb_image_write.h>

#include "platform/core/engine.h"
#include "platform/input/input_state.h"
#include "platform/render/gl_util.h"

namespace kw {

// Hosts an SDL window with its GLES context and moves data both ways: queued SDL events become
// pointer, key and text calls on the game's input, and the engine's frames go to the window or
// into a capture image. A window exists only once open() has built its Impl, which holds the SDL
// window, context and renderer. On-screen and offscreen drawing share these, so each makes the
// context current and binds its own framebuffer. Event polling raises the redraw flag and a
// swapped frame clears it. Captured rows come out top first, as writePng expects.
std::string gameKeyName(std::string_view name) {
    if (name == "Escape" || name == "AC Back")
        return "Escape";
    if (name == "Backspace" || name == "Return")
        return std::string(name);
    if (name == "Keypad Enter")
        return "Return";
    // The casts matter: isalpha and toupper are undefined for negative char values. A lone "q"
    // becomes "Q", while digits and longer names fall through unchanged.
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    return std::string(name);
}

struct GameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer;
    // Meaningful only while fingerDown is true.
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    // The window system lost what the window showed (uncovered, resized, shown again): the
    // next frame is drawn even if nothing in the game changed.
    bool redraw = true;
    bool skipUnchanged = true;
    // Made by the first accepted drawOffscreen call and reused afterwards; zero until then, which
    // the destructor tests.
    GLuint captureFbo = 0, captureColor = 0, captureDepth = 0;
    // Starts at 0x0, a size drawOffscreen refuses, so the first accepted capture cannot match it
    // and sets up the storage.
    glm::ivec2 captureSize{0};

    // Teardown runs in the reverse order of open(). The null checks let it clean up after an
    // open() that stopped halfway.
    ~Impl() {
        if (context) {
            SDL_GL_MakeCurrent(window, context);  // GL objects go with their own context
            // Reset by hand, because members are destroyed after this body, when the context would
            // already be gone.
            renderer.reset();
            if (captureFbo) {
                glDeleteFramebuffers(1, &captureFbo);
                glDeleteRenderbuffers(1, &captureColor);
                glDeleteRenderbuffers(1, &captureDepth);
            }
            SDL_GL_DeleteContext(context);
        }
        if (window)
            SDL_DestroyWindow(window);
        // Balances the SDL_InitSubSystem in open(), which creates an Impl only after that call has
        // succeeded.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

GameWindow::GameWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
GameWindow::~GameWindow() = default;

// Each step needs the one before it: subsystem, attributes, window, context, renderer. A failure
// returns null, and once impl exists its destructor undoes whatever was made.
std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options, std::string& error) {
    // A capture with no display to show on needs no display: EGL renders without one.
    if (options.hidden && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->skipUnchanged = options.skipUnchangedFrames;
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With high DPI allowed, the drawable may have more pixels than the window has units, which is
    // why drawableSize and pointerMapping ask SDL for different sizes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, options.size.x, options.size.y, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // Acts on the context just made current by SDL_GL_CreateContext. The result is not checked, so
    // a driver that refuses vsync does not stop the window from opening.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    impl->renderer = Renderer::create(error);
    if (!impl->renderer)
        return nullptr;
    return std::unique_ptr<GameWindow>(new GameWindow(std::move(impl)));
}

glm::ivec2 GameWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

CanvasMapping GameWindow::pointerMapping() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return CanvasMapping::fit({static_cast<float>(w), static_cast<float>(h)});
}

// Empties the queue before returning, so events behind a quit request still reach the input.
bool GameWindow::pollEvents(InputState& input, const std::function<void(std::string_view)>& typed) {
    bool open = true;
    CanvasMapping map = pointerMapping();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                // The mapping is recomputed at once, so that pointer events queued behind a resize
                // use the new size. Losing focus releases what is held, since the key-up may go to
                // another window.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    map = pointerMapping();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    input.releaseAll();
                // A separate test and not another else branch, because a size change needs both a
                // new mapping and a redraw.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    impl_->redraw = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                {
                    glm::vec2 p = map.windowToCanvas({e.button.x, e.button.y});
                    if (e.type == SDL_MOUSEBUTTONDOWN)
                        input.pointerPress(p);
                    else
                        input.pointerRelease(p);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && !impl_->fingerDown)
                    input.pointerMove(map.windowToCanvas({e.motion.x, e.motion.y}));
                break;
            // SDL gives finger positions as fractions of the window, so they are scaled to window
            // units first: 0.5 across a window 1280 wide is 640.
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger down is the primary pointer until it lifts.
                glm::vec2 p =
                    map.windowToCanvas({e.tfinger.x * map.window.x, e.tfinger.y * map.window.y});
                // A second finger matches neither branch while the first is held, and it does not
                // take over when the first lifts; it has to go down again.
                if (e.type == SDL_FINGERDOWN && !impl_->fingerDown) {
                    impl_->fingerDown = true;
                    impl_->finger = e.tfinger.fingerId;
                    input.pointerPress(p);
                } else if (impl_->fingerDown && e.tfinger.fingerId == impl_->finger) {
                    if (e.type == SDL_FINGERUP) {
                        impl_->fingerDown = false;
                        input.pointerRelease(p);
                    } else {
                        input.pointerMove(p);
                    }
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Press and release go through the same translation, so their names match. SDL
                // repeats KEYDOWN while a key is held, and the repeats are passed on too.
                std::string name = gameKeyName(SDL_GetKeyName(e.key.keysym.sym));
                if (name.empty())
                    break;
                if (e.type == SDL_KEYDOWN)
                    input.keyPress(name);
                else
                    input.keyRelease(name);
                break;
            }
            // The text lives in the event, which the next poll overwrites, so the callback must
            // copy what it wants to keep.
            case SDL_TEXTINPUT:
                if (typed)
                    typed(e.text.text);
                break;
            default:
                break;
        }
    }
    return open;
}

FrameStats GameWindow::renderFrame(Engine& engine, double seconds) {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);  // another window may have taken it
    // drawOffscreen can leave the capture framebuffer bound, so the window's own is bound again
    // before drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A frame that would show what the window already shows is neither drawn nor swapped.
    if (impl_->redraw || !impl_->skipUnchanged)
        impl_->renderer->forgetLastFrame();
    FrameStats stats = impl_->renderer->render(engine, drawableSize(), seconds, true);
    // The redraw request is cleared only after a swap; if nothing was drawn, it stands for the
    // next frame.
    if (stats.drawn) {
        SDL_GL_SwapWindow(impl_->window);
        impl_->redraw = false;
    }
    return stats;
}

bool GameWindow::drawOffscreen(Engine& engine, glm::ivec2 size, double seconds, std::string& error,
                               FrameStats* stats) {
    Impl& w = *impl_;
    SDL_GL_MakeCurrent(w.window, w.context);
    // Checked before any allocation: at the upper limit the colour storage alone takes 8192 x 8192
    // x 4 bytes, or 256 MiB.
    if (size.x <= 0 || size.y <= 0 || size.x > 8192 || size.y > 8192) {
        error = "the capture size must be between 1 and 8192 pixels";
        return false;
    }
    if (w.captureSize != size) {
        if (!w.captureFbo) {
            glGenFramebuffers(1, &w.captureFbo);
            glGenRenderbuffers(1, &w.captureColor);
            glGenRenderbuffers(1, &w.captureDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, w.captureColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, w.captureDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, w.captureFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  w.captureColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  w.captureDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the capture framebuffer is incomplete";
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        w.captureSize = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, w.captureFbo);
    FrameStats s = w.renderer->render(engine, size, seconds);
    if (stats)
        *stats = s;
    glFinish();
    return true;
}

bool GameWindow::capture(Engine& engine, glm::ivec2 size, double seconds,
                         std::vector<uint8_t>& rgba, std::string& error) {
    // On success the capture framebuffer is left bound, and glReadPixels below reads from that
    // binding.
    if (!drawOffscreen(engine, size, seconds, error))
        return false;
    // Read before anything swaps; GL's rows start at the bottom.
    const size_t row = static_cast<size_t>(size.x) * 4;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(size.y));
    // Rows are packed without padding, matching the `row` stride used for the flip.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    rgba.resize(flipped.size());
    // Row y lands at size.y - 1 - y: in a 1280x720 capture, row 0 becomes row 719, each row being
    // 5120 bytes.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(
            flipped.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(y)), row,
            rgba.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(size.y - 1 - y)));
    // GL holds an error until it is asked for, so this can also report one raised earlier. rgba is
    // already filled by then, so go by the return value.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while capturing";
        return false;
    }
    return true;
}

bool writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<uint8_t>& rgba,
              std::string& error) {
    // The encoder reads size.y rows of size.x * 4 bytes and cannot know the vector's length, so a
    // mismatch has to stop here.
    if (rgba.size() != static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4) {
        error = "the image has the wrong number of pixels";
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace kw
