// emscripten's html5 touch, mouse and key callbacks.
#include "platform/input/web_input.h"

#include <cctype>

#include <emscripten/html5.h>

#include "platform/input/input_state.h"

namespace kw {

// Browser events arrive through static callbacks that get the WebInput back from their user
// pointer and feed its InputState at once. Touch and mouse positions first pass through toCanvas_.
// The touch, mouse and blur handlers share fingerDown_, finger_ and mouseDown_, which let one
// stroke at a time drive the pointer. Key events ignore that state and are only renamed here
// before they are fed. The constructor registers the callbacks and the destructor takes them off
// the same targets.
std::string webKeyName(std::string_view key) {
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack")
        return "Escape";
    if (key == "Enter")
        return "Return";
    // Both "a" and "A" give "A", so a letter's release matches its press even if Shift changed in
    // between. The test sees single bytes only: a letter that takes several bytes in UTF-8 passes
    // through unchanged.
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return std::string(key);
}

// Nested in WebInput so that the callbacks can reach its private members while the header stays
// free of emscripten's types.
struct WebInput::Handlers {
    static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto& self = *static_cast<WebInput*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also holds fingers that are down but had no part in this event. Without
            // this test, lifting a second finger would release the first one too.
            if (!t.isChanged)
                continue;
            const glm::vec2 at =
                self.toCanvas_({static_cast<float>(t.clientX), static_cast<float>(t.clientY)});
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                // A finger that lands during another stroke is never adopted later: if fingers 0
                // and 1 are down and 0 lifts, 1 stays ignored until it touches anew.
                if (!self.fingerDown_ && !self.mouseDown_) {
                    self.fingerDown_ = true;
                    self.finger_ = t.identifier;
                    self.input_.pointerPress(at);
                }
            } else if (self.fingerDown_ && t.identifier == self.finger_) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    self.input_.pointerMove(at);
                } else {  // end or cancel: a cancelled touch lets go where it was
                    self.fingerDown_ = false;
                    self.input_.pointerRelease(at);
                }
            }
        }
        return EM_TRUE;
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto& self = *static_cast<WebInput*>(user);
        // Together with the mouseDown_ test in touch(), this keeps the two flags from ever being
        // true at once.
        if (self.fingerDown_)
            return EM_TRUE;
        const glm::vec2 at =
            self.toCanvas_({static_cast<float>(e->clientX), static_cast<float>(e->clientY)});
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (e->button == 0 && !self.mouseDown_) {
                    self.mouseDown_ = true;
                    self.input_.pointerPress(at);
                }
                break;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                // The window also reports releases of presses that began outside the element;
                // mouseDown_ filters those out.
                if (e->button == 0 && self.mouseDown_) {
                    self.mouseDown_ = false;
                    self.input_.pointerRelease(at);
                }
                break;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                self.input_.pointerMove(at);
                break;
            default:
                break;
        }
        // The page keeps its own reactions (focus, the first tap's full screen).
        return EM_FALSE;
    }

    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void* user) {
        auto& self = *static_cast<WebInput*>(user);
        const std::string name = webKeyName(e->key);
        if (name.empty())
            return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_KEYDOWN)
            self.input_.keyPress(name);
        else
            self.input_.keyRelease(name);
        return EM_FALSE;
    }

    static EM_BOOL blur(int, const EmscriptenFocusEvent*, void* user) {
        auto& self = *static_cast<WebInput*>(user);
        // The flags are cleared along with the input state, since the end of the stroke may never
        // be reported here. A fingerDown_ left true would block the mouse and every new finger.
        self.fingerDown_ = false;
        self.mouseDown_ = false;
        self.input_.releaseAll();
        return EM_FALSE;
    }
};

WebInput::WebInput(InputState& input, std::function<glm::vec2(glm::vec2)> toCanvas,
                   std::string selector)
    : input_(input), toCanvas_(std::move(toCanvas)), selector_(std::move(selector)) {
    const char* target = selector_.c_str();
    emscripten_set_touchstart_callback(target, this, EM_TRUE, Handlers::touch);
    // Touch events keep going to the element where the finger landed, so moves and lifts outside
    // it arrive without a window listener.
    emscripten_set_touchmove_callback(target, this, EM_TRUE, Handlers::touch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, Handlers::touch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, Handlers::touch);
    emscripten_set_mousedown_callback(target, this, EM_TRUE, Handlers::mouse);
    // A button let go or a move outside the element still belongs to the stroke it began.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                      Handlers::mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, Handlers::key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, Handlers::key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::blur);
}

WebInput::~WebInput() {
    const char* target = selector_.c_str();
    // A null callback removes the registration. Each one made in the constructor needs its
    // counterpart here, or the browser would call a handler with a pointer to a destroyed object.
    emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

}  // namespace kw
