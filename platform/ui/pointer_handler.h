// Pointer events on widgets and scene objects, and the interface of the components that take them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <glm/vec2.hpp>

#include "platform/core/object.h"

namespace kw {

class GameObject;

enum class PointerKind : uint8_t {
    Down,       // the pointer went down over the object
    Up,         // the pointer that went down over the object came up (anywhere)
    Click,      // a tap: down and up over the same click handler, without a drag between
    Enter,      // the pointer came over the object
    Exit,       // the pointer left the object
    BeginDrag,  // the held pointer moved farther than the drag threshold from where it went down
    Drag,       // the dragged pointer moved this frame
    EndDrag,    // the dragged pointer came up
};

// A set of PointerKinds, one bit each.
using PointerKinds = uint32_t;
constexpr PointerKinds pointerKinds(std::initializer_list<PointerKind> kinds) {
    PointerKinds set = 0;
    for (PointerKind k : kinds)
        set |= PointerKinds{1} << static_cast<unsigned>(k);
    return set;
}
constexpr bool hasKind(PointerKinds set, PointerKind k) {
    return (set >> static_cast<unsigned>(k)) & 1u;
}

// One event. Positions are on the reference canvas; objects are weak handles, so an event kept
// after its frame reads empty objects once they are destroyed.
struct PointerEvent {
    glm::vec2 position{0.0f};       // where the pointer is now
    glm::vec2 delta{0.0f};          // movement since the previous frame
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    Ref<GameObject> pressed;        // the object under the pointer when it went down
    Ref<GameObject> current;        // the object under the pointer now (a widget or scene object)
    bool dragging = false;          // a drag has begun and not ended
};

// Implemented by components (next to Component) that take pointer events. An event goes to the
// nearest object, from the object under the pointer up through its ancestors, that has an active
// and enabled handler of that kind; there every such handler gets it, in component order. Each
// kind looks for its own handler, so a drag handler on a parent takes the drags of a child whose
// own handler takes only taps.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    // The kinds this handler takes; the others pass it by and go on up the hierarchy.
    virtual PointerKinds pointerKindsHandled() const = 0;

    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onEndDrag(const PointerEvent&) {}
};

}  // namespace kw
