// Hit testing and the routing of taps, drags, enter and exit.
#include <gtest/gtest.h>

#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "ui_fixture.h"

namespace kw::test {
namespace {

using Journal = std::vector<std::string>;

std::string probe(const std::string& takes, const std::string& extra = "") {
    return R"({"type": "PointerProbe", "takes": )" + takes + (extra.empty() ? "" : ", " + extra) +
           "}";
}
const std::string kImage = R"({"type": "Image"})";

std::vector<std::string> names(const std::vector<Graphic*>& hits) {
    std::vector<std::string> out;
    out.reserve(hits.size());
    for (Graphic* g : hits)
        out.push_back(g->gameObject().name());
    return out;
}

using PointerRouterTest = UiTest;

// Canvas "Top" comes first in the hierarchy but sorts above "Low", whose full-screen image would
// otherwise cover everything; inside "Top", the later sibling "Front" covers "Back".
TEST_F(PointerRouterTest, TopmostHitBySortingOrderThenHierarchy) {
    load(
        R"([{"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [)" +
        widget("Back", {0, 0}, {1000, 1000}, kImage) + "," +
        widget("Front", {400, 400}, {600, 600}, kImage) + "]}," +
        R"({"name": "Low", "components": [{"type": "Canvas"}], "children": [)" +
        widget("Floor", {0, 0}, {1920, 1080}, kImage) + "]}]");

    EXPECT_EQ(names(router.widgetsAt({500, 500})), (Journal{"Front", "Back", "Floor"}));
    EXPECT_EQ(router.objectAt({100, 100}), &object("/Top/Back"));
    EXPECT_EQ(router.objectAt({1500, 100}), &object("/Low/Floor"));

    get<Canvas>("/Low").sortingOrder = 1;  // equal orders: later in the hierarchy is on top
    EXPECT_EQ(router.objectAt({500, 500}), &object("/Low/Floor"));
    object("/Low").setActive(false);
    EXPECT_EQ(router.objectAt({500, 500}), &object("/Top/Front"));
    EXPECT_EQ(router.objectAt({1500, 100}), nullptr);
}

// A card in front of its silhouette; what the tap reaches as the card stops being hit.
TEST_F(PointerRouterTest, TapsFallThroughCardsThatRaysDoNotHit) {
    struct Case {
        const char* what;
        void (*change)(GameObject& card);
        const char* reached;
    };
    const Case cases[] = {
        {"a plain card takes the tap", [](GameObject&) {}, "Card.Click"},
        {"a transparent card is still hit",
         [](GameObject& c) { c.getComponent<Image>()->setAlpha(0); }, "Card.Click"},
        {"a card not hit by rays lets the silhouette take it",
         [](GameObject& c) { c.getComponent<Image>()->raycastTarget = false; }, "Silhouette.Click"},
        {"a group that stops blocking rays does the same",
         [](GameObject& c) { c.getComponent<WidgetGroup>()->blocksRaycasts = false; },
         "Silhouette.Click"},
        {"a disabled image is not hit",
         [](GameObject& c) { c.getComponent<Image>()->setEnabled(false); }, "Silhouette.Click"},
    };
    for (const Case& c : cases) {
        loadCanvas(
            "[" +
            widget(
                "Holder", {100, 100}, {300, 300}, probe(R"(["Click"])"),
                "[" +
                    widget("Silhouette", {0, 0}, {200, 200}, kImage + "," + probe(R"(["Click"])")) +
                    "," +
                    widget("Card", {0, 0}, {200, 200},
                           kImage + R"(, {"type": "WidgetGroup"},)" + probe(R"(["Click"])")) +
                    "]") +
            "]");
        c.change(object("/UI/Holder/Card"));
        journal.clear();
        tap({200, 200});
        EXPECT_EQ(journal, (Journal{c.reached})) << c.what;
    }
}

// The card takes taps and drags; whether a press that moves ends as a tap or a drag.
TEST_F(PointerRouterTest, MovingPastTheThresholdTurnsATapIntoADrag) {
    const float t = PointerRouter::kDragThreshold;
    struct Case {
        glm::vec2 moveBy;
        Journal expected;
    };
    const Case cases[] = {
        {{0, 0}, {"Card.Down", "Card.Up", "Card.Click"}},
        {{t, 0}, {"Card.Down", "Card.Up", "Card.Click"}},
        {{0, -t}, {"Card.Down", "Card.Up", "Card.Click"}},
        {{t * 0.8f, t * 0.8f},  // 11.3 pixels away
         {"Card.Down", "Card.BeginDrag", "Card.Drag@Card", "Card.Up", "Card.EndDrag@Card"}},
        {{t + 1, 0},
         {"Card.Down", "Card.BeginDrag", "Card.Drag@Card", "Card.Up", "Card.EndDrag@Card"}},
    };
    for (const Case& c : cases) {
        loadCanvas("[" +
                   widget("Card", {100, 100}, {300, 300},
                          kImage + "," +
                              probe(R"(["Down", "Up", "Click", "BeginDrag", "Drag", "EndDrag"])")) +
                   "]");
        journal.clear();
        press({200, 200});
        moveTo(glm::vec2(200, 200) + c.moveBy);
        release(glm::vec2(200, 200) + c.moveBy);
        EXPECT_EQ(journal, c.expected) << c.moveBy.x << ", " << c.moveBy.y;
    }
}

TEST_F(PointerRouterTest, EachKindOfEventGoesToItsNearestHandler) {
    // The list takes drags, the row taps; the label inside the row is what the pointer hits.
    loadCanvas("[" +
               widget("List", {0, 0}, {500, 500},
                      probe(R"(["BeginDrag", "Drag", "EndDrag", "Down"])"),
                      "[" +
                          widget("Row", {0, 0}, {500, 100}, kImage + "," + probe(R"(["Click"])"),
                                 "[" + widget("Label", {0, 0}, {500, 100}, kImage) + "]") +
                          "]") +
               "]");
    tap({250, 50});
    EXPECT_EQ(journal, (Journal{"List.Down", "Row.Click"}));

    journal.clear();
    press({250, 50});
    moveTo({250, 80});
    moveTo({250, 80});  // no movement: no drag event
    moveTo({250, 120});
    release({250, 130});
    // The last move is sent before the release; off the row nothing is under the pointer, as the
    // list has no image of its own. The row takes no click after a drag.
    EXPECT_EQ(journal, (Journal{"List.Down", "List.BeginDrag", "List.Drag@Label", "List.Drag@-",
                                "List.Drag@-", "List.EndDrag@-"}));
}

TEST_F(PointerRouterTest, ClickOnlyWhenReleasedOverTheHandlerThatWasPressed) {
    loadCanvas("[" + widget("A", {0, 0}, {100, 100}, kImage + "," + probe(R"(["Click", "Up"])")) +
               "," + widget("B", {200, 0}, {300, 100}, kImage + "," + probe(R"(["Click"])")) + "]");
    press({50, 50});
    moveTo({250, 50});
    release({250, 50});
    EXPECT_EQ(journal, (Journal{"A.Up"})) << "up goes to the pressed object; no click anywhere";
}

// Dragging a card over two slots. The card follows the pointer; with the ghost flag it stops
// blocking rays while dragged, so the slots under it see the pointer come and go.
TEST_F(PointerRouterTest, DraggedCardLetsSlotsUnderItSeeEnterAndExit) {
    struct Case {
        bool ghost;
        Journal expected;
    };
    const Case cases[] = {
        {true,
         {"SlotA.Enter", "Card.BeginDrag", "Card.Drag@SlotA", "SlotA.Exit", "SlotB.Enter",
          "Card.Drag@SlotB", "Card.EndDrag@SlotB", "SlotB.Exit"}},
        // Without it the card, having caught up with the still pointer, hides the slot at the
        // drop: the drag ends over the card itself.
        {false,
         {"SlotA.Enter", "Card.BeginDrag", "Card.Drag@SlotA", "SlotA.Exit", "SlotB.Enter",
          "Card.Drag@SlotB", "SlotB.Exit", "Card.EndDrag@Card"}},
    };
    for (const Case& c : cases) {
        std::string slot = kImage + "," + probe(R"(["Enter", "Exit"])");
        loadCanvas(
            "[" + widget("SlotA", {400, 400}, {600, 600}, slot) + "," +
            widget("SlotB", {700, 400}, {900, 600}, slot) + "," +
            widget("Card", {50, 50}, {150, 150},
                   kImage + R"(, {"type": "WidgetGroup"}, )" +
                       probe(R"(["BeginDrag", "Drag", "EndDrag"])",
                             fmt::format(R"("followPointer": true, "ghostWhileDragging": {})",
                                         c.ghost))) +
            "]");
        press({100, 100});
        moveTo({500, 500});  // the hover comes first in the frame, then the drag begins
        moveTo({800, 500});
        release({800, 500});
        moveTo({1500, 1000});
        EXPECT_EQ(journal, c.expected) << "ghost " << c.ghost;
        EXPECT_EQ(get<WidgetRect>("/UI/Card").screenRect().center(), glm::vec2(800, 500));
        journal.clear();
    }
}

TEST_F(PointerRouterTest, EnterAndExitFollowTheHandlerNotEachChild) {
    loadCanvas("[" +
               widget("Slot", {0, 0}, {200, 200}, kImage + "," + probe(R"(["Enter", "Exit"])"),
                      "[" + widget("Icon", {50, 50}, {150, 150}, kImage) + "]") +
               "]");
    moveTo({10, 10});
    moveTo({100, 100});  // onto the icon, still inside the slot
    moveTo({190, 190});
    object("/UI/Slot").setActive(false);
    moveTo({190, 190});
    object("/UI/Slot").setActive(true);
    moveTo({190, 191});
    EXPECT_EQ(journal, (Journal{"Slot.Enter", "Slot.Enter"}))
        << "a deactivated handler gets no exit; it is entered again when it comes back";
}

TEST_F(PointerRouterTest, PressesOffTheWidgetsGoToTheSceneRaycast) {
    loadCanvas("[" + widget("Button", {0, 0}, {100, 100}, kImage + "," + probe(R"(["Click"])")) +
               "]");
    GameObject& unit = engine.createObject("Unit");
    unit.addComponent<PointerProbe>().takes = {"Click", "Enter"};
    std::vector<glm::vec2> asked;
    router.setSceneRaycast([&](glm::vec2 p) -> GameObject* {
        asked.push_back(p);
        return p.x > 1000 ? &unit : nullptr;
    });

    tap({50, 50});
    EXPECT_TRUE(router.isPointerOverWidget());
    EXPECT_TRUE(asked.empty()) << "a widget hit never reaches the scene";

    tap({1500, 500});
    EXPECT_FALSE(router.isPointerOverWidget());
    EXPECT_EQ(router.objectUnderPointer(), &unit);
    tap({500, 500});
    EXPECT_EQ(router.objectUnderPointer(), nullptr);
    EXPECT_EQ(journal, (Journal{"Button.Click", "Unit.Enter", "Unit.Click"}));
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PointerRouterTest, WidgetCentreIsWhereATapReachesIt) {
    loadCanvas(
        "[" +
        widget("Panel", {100, 100}, {500, 300}, kImage,
               "[" + widget("Button", {20, 20}, {80, 60}, kImage + "," + probe(R"(["Click"])")) +
                   "]") +
        "]");
    GameObject& button = object("/UI/Panel/Button");
    std::optional<glm::vec2> centre = PointerRouter::widgetCenter(button);
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(*centre, glm::vec2(150, 140));
    EXPECT_EQ(router.objectAt(*centre), &button);
    EXPECT_FALSE(PointerRouter::widgetCenter(engine.createObject("Unit")).has_value());
}

// Canvases of a scene loaded before the router existed, and canvases copied later, are hit.
TEST(PointerRouterSetupTest, FindsCanvasesWhicheverCameFirst) {
    Engine engine;
    registerUiComponents(engine.types());
    engine.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "UI",
        "components": [{"type": "Canvas"}], "children": [)" +
                                         widget("Old", {0, 0}, {100, 100}, kImage) + "]}]}"),
                             "Early");
    engine.step();
    InputState input;
    PointerRouter router(engine, input);
    engine.addSystem(router);
    engine.step();
    EXPECT_EQ(router.objectAt({50, 50}), engine.find("/UI/Old"));

    GameObject& copy = engine.instantiate(*engine.find("/UI"));
    copy.findChild("Old")->setName("New");
    EXPECT_EQ(router.objectAt({50, 50}), copy.findChild("New")) << "the copy is later, on top";
    engine.removeSystem(router);
}

}  // namespace
}  // namespace kw::test
