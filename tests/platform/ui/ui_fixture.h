// An engine with the widget components and a pointer router, fed one frame at a time, and small
// components that record the pointer events and calls they receive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"

namespace kw::test {

// Appends "<object>.<Kind>" for each event of the kinds listed in `takes`; drags and end drags
// add "@<object under the pointer>".
class PointerProbe : public Component, public PointerHandler {
public:
    static inline std::vector<std::string>* journal = nullptr;
    std::vector<std::string> takes;
    bool followPointer = false;       // while dragged, its pivot follows the pointer
    bool ghostWhileDragging = false;  // while dragged, its widget group stops blocking rays

    static void describe(TypeBuilder<PointerProbe>& t) {
        t.field("takes", &PointerProbe::takes)
            .field("followPointer", &PointerProbe::followPointer)
            .field("ghostWhileDragging", &PointerProbe::ghostWhileDragging);
    }

    PointerKinds pointerKindsHandled() const override {
        static constexpr const char* names[] = {"Down", "Up",        "Click", "Enter",
                                                "Exit", "BeginDrag", "Drag",  "EndDrag"};
        PointerKinds set = 0;
        for (const std::string& t : takes)
            for (unsigned k = 0; k < 8; ++k)
                if (t == names[k])
                    set |= pointerKinds({static_cast<PointerKind>(k)});
        return set;
    }
    void onPointerDown(const PointerEvent&) override { note("Down"); }
    void onPointerUp(const PointerEvent&) override { note("Up"); }
    void onPointerClick(const PointerEvent&) override { note("Click"); }
    void onPointerEnter(const PointerEvent&) override { note("Enter"); }
    void onPointerExit(const PointerEvent&) override { note("Exit"); }
    void onBeginDrag(const PointerEvent&) override {
        note("BeginDrag");
        if (ghostWhileDragging)
            gameObject().getComponent<WidgetGroup>()->blocksRaycasts = false;
    }
    void onDrag(const PointerEvent& e) override {
        note("Drag", &e);
        if (followPointer)
            gameObject().getComponent<WidgetRect>()->setScreenPosition(e.position);
    }
    void onEndDrag(const PointerEvent& e) override {
        note("EndDrag", &e);
        if (ghostWhileDragging)
            gameObject().getComponent<WidgetGroup>()->blocksRaycasts = true;
    }

private:
    void note(const char* kind, const PointerEvent* e = nullptr) {
        if (!journal)
            return;
        std::string line = gameObject().name() + "." + kind;
        if (e)
            line += "@" + (e->current ? e->current->name() : std::string("-"));
        journal->push_back(line);
    }
};

// Operations that content binds to widget events.
class MenuProbe : public Component {
public:
    static inline std::vector<std::string>* journal = nullptr;
    static void describe(TypeBuilder<MenuProbe>& t) {
        t.operation("SinglePlayer", &MenuProbe::SinglePlayer)
            .operation("Pick", &MenuProbe::Pick)
            .operation("Named", &MenuProbe::Named);
    }
    void SinglePlayer() { note("SinglePlayer"); }
    void Pick(int i) { note("Pick " + std::to_string(i)); }
    void Named(std::string s) { note("Named " + s); }

private:
    void note(const std::string& what) {
        if (journal)
            journal->push_back(gameObject().name() + "." + what);
    }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        registerUiComponents(engine.types());
        engine.types().add<PointerProbe>("PointerProbe");
        engine.types().add<MenuProbe>("MenuProbe");
        engine.addSystem(router);
        PointerProbe::journal = &journal;
        MenuProbe::journal = &journal;
    }
    ~UiTest() override {
        PointerProbe::journal = nullptr;
        MenuProbe::journal = nullptr;
        engine.removeSystem(router);
    }

    // A scene of one root canvas holding the given objects (a JSON array text).
    void loadCanvas(const std::string& children, int sortingOrder = 0) {
        load(R"([{"name": "UI", "components": [{"type": "Canvas", "sortingOrder": )" +
             std::to_string(sortingOrder) + R"(}], "children": )" + children + "}]");
    }
    void load(const std::string& objects) {
        engine.loadSceneFromJson(Json::parse(R"({"objects": )" + objects + "}"), "UiTest");
        engine.step();  // start
    }

    // One frame: the input state is reset, fed, and the engine steps.
    template <class Feed>
    void frame(Feed feed) {
        input.beginFrame();
        feed(input);
        engine.step();
    }
    void press(glm::vec2 p) {
        frame([&](InputState& i) { i.pointerPress(p); });
    }
    void moveTo(glm::vec2 p) {
        frame([&](InputState& i) { i.pointerMove(p); });
    }
    void release(glm::vec2 p) {
        frame([&](InputState& i) { i.pointerRelease(p); });
    }
    void tap(glm::vec2 p) {
        frame([&](InputState& i) {
            i.pointerPress(p);
            i.pointerRelease(p);
        });
    }
    GameObject& object(const std::string& path) {
        GameObject* o = engine.findAny(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class C>
    C& get(const std::string& path) {
        C* c = object(path).getComponent<C>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    Engine engine;
    InputState input;
    PointerRouter router{engine, input};
    std::vector<std::string> journal;
};

// A widget object's JSON: a rectangle from `min` to `max` on a full-canvas parent (anchors at
// the lower left), further components and children.
inline std::string widget(const std::string& name, glm::vec2 min, glm::vec2 max,
                          const std::string& components = "", const std::string& children = "[]") {
    std::string rect = fmt::format(
        R"({{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [{}, {}],
            "offsetMax": [{}, {}]}})",
        min.x, min.y, max.x, max.y);
    return fmt::format(R"({{"name": "{}", "components": [{}{}], "children": {}}})", name, rect,
                       components.empty() ? "" : ", " + components, children);
}

}  // namespace kw::test
