// Routes the primary pointer to widgets by hit test, and to the scene when no widget is hit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/engine.h"
#include "platform/input/input_state.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"

namespace kw {

class Canvas;
class Graphic;
class TextField;

// Keys the router reads for the focused text field, by the names the window gives them.
inline constexpr std::string_view kKeyBackspace = "Backspace";
inline constexpr std::string_view kKeyReturn = "Return";

// In its input phase (the first of every frame) the router reads the input state and sends
// pointer events. The window or console feeds the input state between frames (beginFrame, then
// that frame's events); the router never resets it.
//
// Hit test: every Graphic that rays hit (see Graphic) under an active root Canvas whose rectangle
// holds the point. The topmost wins: canvases by ascending sorting order, then hierarchy order;
// inside a canvas, later in the hierarchy (depth first) is on top. When no widget is hit, the
// scene raycast, if set, names the scene object under the point, and that object takes the events
// as a widget would.
//
// Per frame, in this order:
//   1. hit test at the pointer's position: the object under the pointer
//   2. exit, then enter, when the nearest exit or enter handler under the pointer has changed
//   3. a press that ended: drag to its last position, up, click, end drag
//   4. a new press: down (a press elsewhere ends the text field edit; a press on a text field
//      focuses it)
//   5. a quick tap (down and up in the same frame) ends at once; a held press may begin a drag
//      once it is more than kDragThreshold pixels from where it went down, and then drags in
//      every frame in which the pointer moves
//   6. typed text, Backspace and Return go to the focused text field
// Up goes to the up handler above the pressed object, wherever the pointer is; click only when
// the pointer comes up over the same click handler that was under it at the press and no drag
// began; begin drag, drag and end drag go to the handlers found above the pressed object when
// the drag began, even when the pointer is over something else. Hover follows the pointer's
// position whether it is held or not (a finger's last position stays hovered). The hit test runs
// once per frame, so a widget that a handler stops from blocking rays is seen through from the
// next frame on.
class PointerRouter : public EngineSystem {
public:
    // A finger resting on a button wobbles by a few pixels; a drag needs more than this distance.
    static constexpr float kDragThreshold = 10.0f;

    // The scene object under a screen point, or none (the physics layer sets it).
    using SceneRaycast = std::function<GameObject*(glm::vec2 point)>;

    PointerRouter(Engine& engine, InputState& input);

    void setSceneRaycast(SceneRaycast raycast) { sceneRaycast_ = std::move(raycast); }

    // Whether a widget was under the pointer at this frame's hit test.
    bool isPointerOverWidget() const { return overWidget_; }
    // The object under the pointer at this frame's hit test (widget or scene object).
    GameObject* objectUnderPointer() const { return current_.get(); }

    // The topmost widget under a point, else the scene raycast's object, else none.
    GameObject* objectAt(glm::vec2 point);
    // Every graphic hit at a point, topmost first; valid until the next hit test.
    const std::vector<Graphic*>& widgetsAt(glm::vec2 point);
    // The centre of a widget's rectangle, where a tap reaches it; none for an object outside
    // every canvas (a scene object).
    static std::optional<glm::vec2> widgetCenter(const GameObject& object);

    // Text typed by the player (UTF-8), for the focused text field at the next input phase.
    void typeText(std::string_view text) { typed_.append(text); }
    TextField* focusedField() const;
    // Gives the focus to a field (or none), ending the edit of the field that had it.
    void setFocus(TextField* field);

    // Canvases make themselves known when they wake.
    void addCanvas(Canvas& canvas);

    void onInput(Engine& engine) override;
    void onSceneActivated(Engine&, Scene&) override { scanned_ = false; }

private:
    struct Press {
        bool active = false;
        bool dragging = false;
        bool dragChecked = false;  // the threshold was crossed; drag handlers were looked for
        glm::vec2 position{0.0f};
        Ref<GameObject> pressed;
        Ref<GameObject> click;
        Ref<GameObject> beginDrag;
        Ref<GameObject> drag;
        Ref<GameObject> endDrag;
    };

    void scan();
    void sortCanvases();
    bool drawsBefore(const GameObject& a, const GameObject& b);
    void hitTest(glm::vec2 point);
    void walk(GameObject& object, const ScreenRect& parent, GroupState group, bool root,
              glm::vec2 point, ScreenRect clip);
    GameObject* topmost() const { return hits_.empty() ? nullptr : &hitObject(0); }
    GameObject& hitObject(size_t i) const;

    PointerEvent event(glm::vec2 position) const;
    static GameObject* nearest(PointerKind kind, GameObject* from);
    static void deliver(PointerKind kind, GameObject* target, const PointerEvent& e);

    void updateHover(glm::vec2 position);
    void press(glm::vec2 position);
    void moveHeld(glm::vec2 position);
    void release(glm::vec2 position);
    void feedText();

    Engine& engine_;
    InputState& input_;
    SceneRaycast sceneRaycast_;
    bool scanned_ = false;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Graphic*> hits_;  // topmost first after a hit test
    std::vector<int> orderA_, orderB_;

    Ref<GameObject> current_;
    bool overWidget_ = false;
    Ref<GameObject> hoverEnter_;
    Ref<GameObject> hoverExit_;
    Press press_;
    glm::vec2 lastPosition_{0.0f};
    Ref<TextField> focus_;
    std::string typed_;
};

}  // namespace kw
