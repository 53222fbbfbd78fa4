// Hit testing of widgets and the routing of pointer events to their handlers.
#include "platform/ui/pointer_router.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/clip_rect.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_field.h"

namespace kw {

namespace {

// Finds what lies under the pointer and turns the pointer state of each frame into events. hitTest
// walks the root canvases and fills hits_, topmost first; onInput takes the top widget, or else
// the scene object, as current_, and the later steps build on it. Hover comes first, then the end
// of an old press, a new press, dragging and finally typed text. press_ carries the targets chosen
// at pointer down through to release. nearest picks the receiving object and deliver calls its
// handlers. The queries widgetsAt and objectAt refill the same hits_.
ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

// PointerHandler is a separate base beside Component, so it takes a dynamic cast to reach it.
// deliver relies on a true result meaning that this cast succeeds.
bool takes(const Component& c, PointerKind kind) {
    if (!c.isActiveAndEnabled())
        return false;
    const auto* h = dynamic_cast<const PointerHandler*>(&c);
    return h && hasKind(h->pointerKindsHandled(), kind);
}

void call(PointerHandler& h, PointerKind kind, const PointerEvent& e) {
    switch (kind) {
        case PointerKind::Down:
            h.onPointerDown(e);
            break;
        case PointerKind::Up:
            h.onPointerUp(e);
            break;
        case PointerKind::Click:
            h.onPointerClick(e);
            break;
        case PointerKind::Enter:
            h.onPointerEnter(e);
            break;
        case PointerKind::Exit:
            h.onPointerExit(e);
            break;
        case PointerKind::BeginDrag:
            h.onBeginDrag(e);
            break;
        case PointerKind::Drag:
            h.onDrag(e);
            break;
        case PointerKind::EndDrag:
            h.onEndDrag(e);
            break;
    }
}

}  // namespace

PointerRouter::PointerRouter(Engine& engine, InputState& input) : engine_(engine), input_(input) {
    hits_.reserve(32);
}

void PointerRouter::addCanvas(Canvas& canvas) {
    // A canvas can arrive twice, from its own awake and from scan; a second entry would list its
    // widgets twice in hits_.
    for (const Ref<Canvas>& c : canvases_)
        if (c.get() == &canvas)
            return;
    canvases_.push_back(&canvas);
}

// Canvases that woke before the router was added are found once by a full search.
void PointerRouter::scan() {
    std::vector<Canvas*> found;
    for (GameObject* root : engine_.liveRoots())
        root->getComponentsInChildren<Canvas>(found, true);
    for (Canvas* c : found)
        addCanvas(*c);
    scanned_ = true;
}

// Hierarchy order: the active scene before the persistent objects, then sibling indices from the
// root down. The index paths are built leaf first into reused buffers.
bool PointerRouter::drawsBefore(const GameObject& a, const GameObject& b) {
    // An object at index 1 under a root at index 2 in the active scene is stored as 1, 2, 0 and
    // compared from the back as 0, 2, 1. Its parent reads 0, 2, a prefix, and therefore draws
    // first.
    auto path = [this](const GameObject& o, std::vector<int>& out) {
        out.clear();
        const GameObject* at = &o;
        for (; at->parent(); at = at->parent())
            out.push_back(at->rootIndex());
        out.push_back(at->rootIndex());
        out.push_back(at->scene() == &engine_.activeScene() ? 0 : 1);
    };
    path(a, orderA_);
    path(b, orderB_);
    return std::lexicographical_compare(orderA_.rbegin(), orderA_.rend(), orderB_.rbegin(),
                                        orderB_.rend());
}

void PointerRouter::sortCanvases() {
    // Handles of destroyed canvases go first, because the comparison below dereferences both
    // sides.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::sort(canvases_.begin(), canvases_.end(),
              [this](const Ref<Canvas>& a, const Ref<Canvas>& b) {
                  if (a->sortingOrder != b->sortingOrder)
                      return a->sortingOrder < b->sortingOrder;
                  return drawsBefore(a->gameObject(), b->gameObject());
              });
}

void PointerRouter::hitTest(glm::vec2 point) {
    hits_.clear();
    sortCanvases();
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        // A nested canvas is skipped here because the walk of its outer canvas already passes
        // through it; starting there again would collect its widgets twice.
        if (c->isActiveAndEnabled() && c->isRoot())
            walk(c->gameObject(), kReferenceCanvasRect, GroupState{}, true, point,
                 kReferenceCanvasRect);
    }
    // Collected in drawing order, bottom first.
    std::reverse(hits_.begin(), hits_.end());
}

// group and clip are passed by value, so what one branch changes reaches its own descendants but
// not its siblings. An object without a WidgetRect hands its parent's rectangle on.
void PointerRouter::walk(GameObject& object, const ScreenRect& parent, GroupState group, bool root,
                         glm::vec2 point, ScreenRect clip) {
    if (!object.activeInHierarchy())
        return;
    ScreenRect rect = parent;
    if (root)
        rect = kReferenceCanvasRect;
    else if (const WidgetRect* r = object.getComponent<WidgetRect>())
        rect = r->rectIn(parent);
    if (const WidgetGroup* g = object.getComponent<WidgetGroup>())
        group = g->apply(group);
    if (!group.blocksRaycasts)
        return;  // nothing below can be hit either
    // Nested clips can only shrink the area. Once the point is outside it, the whole subtree is
    // left out.
    if (const ClipRect* c = object.getComponent<ClipRect>(); c && c->enabled())
        clip = intersect(clip, rect);
    if (!clip.contains(point))
        return;
    // A miss here does not end the walk, since a child's rectangle may reach beyond its parent's.
    if (rect.contains(point)) {
        for (const auto& c : object.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g && g->raycastTarget && g->isActiveAndEnabled())
                hits_.push_back(g);
        }
    }
    for (Transform* child : object.transform().children())
        walk(child->gameObject(), rect, group, false, point, clip);
}

GameObject& PointerRouter::hitObject(size_t i) const {
    return hits_[i]->gameObject();
}

// The returned reference is to hits_ itself, so the next hit test, including the one in onInput,
// rewrites the list; a caller that needs it longer must copy it.
const std::vector<Graphic*>& PointerRouter::widgetsAt(glm::vec2 point) {
    hitTest(point);
    return hits_;
}

GameObject* PointerRouter::objectAt(glm::vec2 point) {
    hitTest(point);
    // Widgets cover the scene: the scene ray is asked only when no widget is hit, and without a
    // ray function the answer is null.
    if (GameObject* top = topmost())
        return top;
    return sceneRaycast_ ? sceneRaycast_(point) : nullptr;
}

// Tells only where the widget lies; whether it is active, clipped or covered is not looked at.
std::optional<glm::vec2> PointerRouter::widgetCenter(const GameObject& object) {
    if (!object.getComponentInParent<Canvas>())
        return std::nullopt;
    return screenRectOf(object).center();
}

// ---- events ------------------------------------------------------------------------------

GameObject* PointerRouter::nearest(PointerKind kind, GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
        for (const auto& c : o->components())
            if (takes(*c, kind))
                return o;
    return nullptr;
}

// Handlers may add components to the target; those wait for the next event.
void PointerRouter::deliver(PointerKind kind, GameObject* target, const PointerEvent& e) {
    if (!target)
        return;
    // The count is fixed before the first call so that added components wait, and the current size
    // is checked as well because a handler may remove some. Each component is fetched by index, as
    // the list may have been reallocated, and takes is asked again, so one disabled by an earlier
    // handler is passed over.
    const size_t n = target->components().size();
    for (size_t i = 0; i < n && i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (takes(*c, kind))
            call(*dynamic_cast<PointerHandler*>(c), kind, e);
    }
}

PointerEvent PointerRouter::event(glm::vec2 position) const {
    PointerEvent e;
    e.position = position;
    // lastPosition_ is still that of the previous frame: from x 100 to x 112 gives a delta of 12.
    e.delta = position - lastPosition_;
    e.pressPosition = press_.active ? press_.position : position;
    e.pressed = press_.pressed;
    e.current = current_;
    e.dragging = press_.dragging;
    return e;
}

void PointerRouter::onInput(Engine&) {
    if (!scanned_)
        scan();
    const glm::vec2 position = input_.pointerPosition();
    const bool down = input_.pointerDown();
    const bool up = input_.pointerUp();
    const bool held = input_.pointerHeld();

    hitTest(position);
    GameObject* top = topmost();
    overWidget_ = top != nullptr;
    if (!top && sceneRaycast_)
        top = sceneRaycast_(position);
    current_ = top;

    updateHover(position);
    // Down and up in one frame: a quick tap when the pointer is no longer held, else the release
    // of the previous press followed by a new one.
    const bool quickTap = down && up && !held;
    // The second half ends a press whose up was not seen: the pointer is neither held nor newly
    // down. moveHeld runs first, so a pointer that crosses the drag threshold in its last frame
    // ends as a drag and not as a click.
    if (press_.active && ((up && !quickTap) || (!held && !down))) {
        moveHeld(position);
        release(position);
    }
    if (down)
        press(position);
    // A quick tap gets its press and its release in this one frame; without this the press would
    // stay open until the next.
    if (quickTap && press_.active)
        release(position);
    else if (held && !down && press_.active)
        moveHeld(position);
    // Comes after press, so text typed in the frame of a tap goes to the field that tap focused.
    feedText();
    // Must stay last, since event and moveHeld measure movement against the old value.
    lastPosition_ = position;
}

void PointerRouter::updateHover(glm::vec2 position) {
    // Enter and Exit are tracked apart because different ancestors may take them. Moving between
    // two children of one handler finds the same object again and sends nothing.
    GameObject* exit = nearest(PointerKind::Exit, current_.get());
    GameObject* enter = nearest(PointerKind::Enter, current_.get());
    if (hoverExit_.get() != exit) {
        GameObject* left = hoverExit_.get();
        hoverExit_ = exit;
        // The event's current object is already the new one, so an Exit handler can see where the
        // pointer went.
        deliver(PointerKind::Exit, left, event(position));
    }
    if (hoverEnter_.get() != enter) {
        hoverEnter_ = enter;
        deliver(PointerKind::Enter, enter, event(position));
    }
}

void PointerRouter::press(glm::vec2 position) {
    // Filled before the Down event is built, because event copies the press position and the
    // pressed object from press_.
    press_ = Press{};
    press_.active = true;
    press_.position = position;
    GameObject* under = current_.get();
    press_.pressed = under;
    press_.click = nearest(PointerKind::Click, under);
    deliver(PointerKind::Down, nearest(PointerKind::Down, under), event(position));
    TextField* field = under ? under->getComponentInParent<TextField>() : nullptr;
    // A press anywhere but on an interactable field takes the focus away.
    setFocus(field && field->isInteractable() ? field : nullptr);
}

void PointerRouter::moveHeld(glm::vec2 position) {
    if (!press_.dragging) {
        // A distance of exactly kDragThreshold is not yet a drag. dragChecked makes the search for
        // drag handlers happen once per press; if none is found, the press stays a possible click
        // however far it moves.
        if (press_.dragChecked || glm::distance(position, press_.position) <= kDragThreshold)
            return;
        press_.dragChecked = true;
        GameObject* from = press_.pressed.get();
        press_.beginDrag = nearest(PointerKind::BeginDrag, from);
        press_.drag = nearest(PointerKind::Drag, from);
        press_.endDrag = nearest(PointerKind::EndDrag, from);
        if (!press_.beginDrag && !press_.drag && !press_.endDrag)
            return;  // nothing to drag: the press may still end in a click
        press_.dragging = true;
        deliver(PointerKind::BeginDrag, press_.beginDrag.get(), event(position));
    }
    // Also reached in the frame the drag begins, so BeginDrag can be followed at once by a Drag.
    if (position != lastPosition_)
        deliver(PointerKind::Drag, press_.drag.get(), event(position));
}

void PointerRouter::release(glm::vec2 position) {
    // Built while press_ is intact, so Up and EndDrag handlers still see dragging as true after a
    // drag.
    PointerEvent e = event(position);
    deliver(PointerKind::Up, nearest(PointerKind::Up, press_.pressed.get()), e);
    if (!press_.dragging) {
        GameObject* click = press_.click.get();
        // Compares handlers, not the objects hit: pressing a button's label and releasing on its
        // icon both lead up to the button and count as a click.
        if (click && nearest(PointerKind::Click, current_.get()) == click)
            deliver(PointerKind::Click, click, e);
    } else {
        deliver(PointerKind::EndDrag, press_.endDrag.get(), e);
    }
    press_ = Press{};
}

TextField* PointerRouter::focusedField() const {
    return focus_.get();
}

void PointerRouter::setFocus(TextField* field) {
    TextField* old = focus_.get();
    // Tapping the focused field again must not send it a loss and a gain of focus.
    if (old == field)
        return;
    focus_ = field;
    if (old)
        old->setFocused(false);
    if (field)
        field->setFocused(true);
}

void PointerRouter::feedText() {
    TextField* field = focus_.get();
    // A field that became non-interactable loses the focus before this frame's text could reach
    // it.
    if (field && !field->isInteractable()) {
        setFocus(nullptr);
        field = nullptr;
    }
    if (field) {
        if (!typed_.empty())
            field->insert(typed_);
        if (input_.keyDown(kKeyBackspace))
            field->backspace();
        if (input_.keyDown(kKeyReturn))
            setFocus(nullptr);
    }
    // Cleared even without a focused field, so earlier typing does not appear in the next field to
    // gain focus.
    typed_.clear();
}

}  // namespace kw
