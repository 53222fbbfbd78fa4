// What the player pressed: the primary pointer, the back key and named keys, per frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace kw {

// Keys are fed and read by name: "Escape" for the back key, letters as their capital ("P", "I",
// "O", "U", "R"), other keys by the name the window gives them. Names are compared exactly.
inline constexpr std::string_view kKeyEscape = "Escape";

// The window (or the console) feeds events as they arrive; the engine calls beginFrame() once at
// the start of every frame, before feeding that frame's events, and the game reads the state
// during the frame. "Down" and "up" are edges that last one frame; "held" is the level.
//
// A press and a release fed in the same frame (a quick tap) report both edges in that frame and
// leave the pointer or key not held. A repeated press of something already held (key repeat) is
// no new edge. The primary pointer is the first touch or the left mouse button; its position is
// in the 1920x1080 reference canvas, origin at the bottom left, and it keeps the last position
// fed after a release.
class InputState {
public:
    void beginFrame();

    // Feeding.
    void pointerPress(glm::vec2 position);
    void pointerMove(glm::vec2 position);
    void pointerRelease(glm::vec2 position);
    void keyPress(std::string_view name);
    void keyRelease(std::string_view name);
    // Releases everything held, reporting the release edges (focus lost, console reset).
    void releaseAll();

    // Reading.
    bool pointerDown() const { return pointerDown_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerUp() const { return pointerUp_; }
    glm::vec2 pointerPosition() const { return pointerPosition_; }

    bool keyDown(std::string_view name) const;
    bool keyHeld(std::string_view name) const;
    bool keyUp(std::string_view name) const;

    // The back key (Escape, or a phone's back button fed as Escape) went down this frame.
    bool backPressed() const { return keyDown(kKeyEscape); }

private:
    struct Key {
        std::string name;
        bool held = false;
        bool down = false;
        bool up = false;
    };
    Key* find(std::string_view name);
    const Key* find(std::string_view name) const;

    glm::vec2 pointerPosition_{0.0f, 0.0f};
    bool pointerHeld_ = false;
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    // Few keys are ever used; a flat list beats a map and keeps its entries between frames, so
    // feeding allocates only the first time a key is seen.
    std::vector<Key> keys_;
};

}  // namespace kw
