// Edge and level tracking of pointer and keys.
#include "platform/input/input_state.h"

namespace kw {

// Only the edges are cleared; the held flags carry over, so a key kept down reads as held without
// a new down edge.
void InputState::beginFrame() {
    pointerDown_ = false;
    pointerUp_ = false;
    for (Key& key : keys_) {
        key.down = false;
        key.up = false;
    }
}

void InputState::pointerPress(glm::vec2 position) {
    // The position is taken even when the press is a repeat and produces no edge.
    pointerPosition_ = position;
    if (pointerHeld_)
        return;
    pointerHeld_ = true;
    pointerDown_ = true;
}

void InputState::pointerMove(glm::vec2 position) {
    pointerPosition_ = position;
}

void InputState::pointerRelease(glm::vec2 position) {
    pointerPosition_ = position;
    if (!pointerHeld_)
        return;
    pointerHeld_ = false;
    pointerUp_ = true;
}

void InputState::keyPress(std::string_view name) {
    Key* key = find(name);
    if (!key) {
        keys_.push_back(Key{std::string(name)});
        // The pointer is taken after push_back, which may move the entries and invalidate earlier
        // pointers.
        key = &keys_.back();
    }
    if (key->held)
        return;
    key->held = true;
    key->down = true;
}

void InputState::keyRelease(std::string_view name) {
    Key* key = find(name);
    // A release without a matching press gives no up edge and adds no entry.
    if (!key || !key->held)
        return;
    // The down flag is left alone, so press, release, press within one frame ends with down, up
    // and held all set.
    key->held = false;
    key->up = true;
}

void InputState::releaseAll() {
    // Passing the current position keeps the pointer in place while its up edge is raised.
    pointerRelease(pointerPosition_);
    for (Key& key : keys_) {
        if (!key.held)
            continue;
        key.held = false;
        key.up = true;
    }
}

// A name that was never pressed has no entry and reads as false.
bool InputState::keyDown(std::string_view name) const {
    const Key* key = find(name);
    return key && key->down;
}

bool InputState::keyHeld(std::string_view name) const {
    const Key* key = find(name);
    return key && key->held;
}

bool InputState::keyUp(std::string_view name) const {
    const Key* key = find(name);
    return key && key->up;
}

InputState::Key* InputState::find(std::string_view name) {
    for (Key& key : keys_) {
        if (key.name == name)
            return &key;
    }
    return nullptr;
}

const InputState::Key* InputState::find(std::string_view name) const {
    for (const Key& key : keys_) {
        if (key.name == name)
            return &key;
    }
    return nullptr;
}

}  // namespace kw
