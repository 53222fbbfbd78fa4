// A web page's touches, mouse and keys fed to the game's input state, as the desktop window
// feeds SDL's events.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace kw {

class InputState;

// Maps a browser key name (KeyboardEvent.key) to the name the game reads: "Escape" (also the
// "GoBack" of a phone's back button) for the back key, capital letters for letters, "Backspace"
// and "Return" for editing; others keep the browser's name.
std::string webKeyName(std::string_view browserKey);

// Listens on the page's canvas element for touches and mouse buttons and on the document for
// keys; every event is fed to the input state as it comes, between frames, so that the next
// frame sees it. The first finger down is the primary pointer until it lifts (other fingers
// are ignored meanwhile); the left mouse button is the pointer when no finger is down.
// Touches are taken whole (no scrolling, zooming or mouse events made from them). Keys are fed
// by name and left to the page too: typed text reaches the game through the page's own input
// element (which also raises a phone's on-screen keyboard), not through key presses.
class WebInput {
public:
    // `toCanvas` turns a point of the page's view (CSS pixels, origin top left; the element
    // fills the view) into the reference canvas. The object must stay where it is while it listens.
    WebInput(InputState& input, std::function<glm::vec2(glm::vec2)> toCanvas,
             std::string selector = "#canvas");
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Handlers of the html5 events; public for the callbacks' sake.
    struct Handlers;

private:
    InputState& input_;
    std::function<glm::vec2(glm::vec2)> toCanvas_;
    std::string selector_;
    bool fingerDown_ = false;
    long finger_ = 0;
    bool mouseDown_ = false;
};

}  // namespace kw
