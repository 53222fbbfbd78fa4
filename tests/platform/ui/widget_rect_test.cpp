// Widget rectangles from anchors and corner offsets, and widget groups.
#include <gtest/gtest.h>

#include "platform/core/content_loader.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace kw::test {
namespace {

// The comparison tolerates rounding in the last bits. The expectations are not fatal, so a wrong
// rectangle reports each of its bad edges and the loop over the cases goes on; `what` tells which
// case it was.
void expectRect(const ScreenRect& r, glm::vec2 min, glm::vec2 max, const std::string& what) {
    EXPECT_FLOAT_EQ(r.min.x, min.x) << what;
    EXPECT_FLOAT_EQ(r.min.y, min.y) << what;
    EXPECT_FLOAT_EQ(r.max.x, max.x) << what;
    EXPECT_FLOAT_EQ(r.max.y, max.y) << what;
}

using WidgetRectTest = UiTest;

// The canvas's own rectangle is ignored (a root canvas covers the reference canvas); "Plain" has
// no rectangle and passes its parent's through, so W lays out in Panel: (100,100)-(500,300).
TEST_F(WidgetRectTest, AnchorsAndCornerOffsetsGiveScreenRects) {
    // The canvas gets offsets other than zero on purpose: if its own rectangle counted, Panel's
    // corner would shift away from (100, 100) and the cases below would fail.
    load(R"([{"name": "UI", "components": [{"type": "Canvas"},
               {"type": "WidgetRect", "offsetMin": [40, 40], "offsetMax": [-40, -40]}],
              "children": [)" +
         widget("Panel", {100, 100}, {500, 300}, "",
                R"([{"name": "Plain", "children": [{"name": "W",
                     "components": [{"type": "WidgetRect"}]}]}])") +
         "]}]");
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, offsetMin, offsetMax;
        glm::vec2 min, max;
    };
    // Each corner is the parent's lower-left corner plus anchor times parent size plus offset; the
    // parent is 400x200 at (100, 100). For "inset corners" the upper corner is 100 + 400 - 30 =
    // 470 and 100 + 200 - 40 = 260. Anchors of .5 meet at the centre, (300, 200). The offsets of
    // -101 lead out of the parent and below zero, so a result must not be clamped.
    const Case cases[] = {
        {"fills the parent", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {100, 100}, {500, 300}},
        {"inset corners", {0, 0}, {1, 1}, {10, 20}, {-30, -40}, {110, 120}, {470, 260}},
        {"fixed size at the centre",
         {.5f, .5f},
         {.5f, .5f},
         {-50, -25},
         {50, 25},
         {250, 175},
         {350, 225}},
        {"strip along the top", {0, 1}, {1, 1}, {0, -50}, {0, 0}, {100, 250}, {500, 300}},
        {"right half", {.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {300, 100}, {500, 300}},
        {"both corners moved off", {0, 0}, {1, 1}, {-101, 101}, {-101, 101}, {-1, 201}, {399, 401}},
        {"pinned to the lower right", {1, 0}, {1, 0}, {-80, 0}, {0, 30}, {420, 100}, {500, 130}},
    };
    WidgetRect& w = get<WidgetRect>("/UI/Panel/Plain/W");
    // One widget serves all cases, so each case sets all four fields. No frame runs between the
    // writes and the check: screenRect() has to follow the fields at once.
    for (const Case& c : cases) {
        w.anchorMin = c.anchorMin;
        w.anchorMax = c.anchorMax;
        w.offsetMin = c.offsetMin;
        w.offsetMax = c.offsetMax;
        expectRect(w.screenRect(), c.min, c.max, c.what);
    }
    expectRect(screenRectOf(object("/UI/Panel/Plain")), {100, 100}, {500, 300}, "no rectangle");
    expectRect(screenRectOf(object("/UI")), {0, 0}, kReferenceCanvasSize, "root canvas");
}

TEST_F(WidgetRectTest, MovingKeepsTheSizeAndResizingKeepsThePosition) {
    loadCanvas("[" + widget("Panel", {100, 100}, {500, 300}) + "]");
    WidgetRect& w = get<WidgetRect>("/UI/Panel");
    // The pivot is a fraction of the rectangle, so (0, 1) in (100,100)-(500,300) is the point
    // (100, 300).
    w.pivot = {0, 1};  // upper-left corner
    EXPECT_EQ(w.screenPosition(), glm::vec2(100, 300));

    // The size stays 400x200 and the rectangle hangs right of and below its pivot: x runs to 1000
    // + 400 and y down to 800 - 200.
    w.setScreenPosition({1000, 800});
    expectRect(w.screenRect(), {1000, 600}, {1400, 800}, "moved by the pivot");

    glm::vec2 anchored = w.anchoredPosition();
    // Both anchors are the same point, so the size delta is the whole size. The pivot point (1000,
    // 800) stays, which puts the lower edge at 800 - 50 = 750.
    w.setSizeDelta({200, 50});
    EXPECT_EQ(w.anchoredPosition(), anchored);
    expectRect(w.screenRect(), {1000, 750}, {1200, 800}, "resized about the upper-left pivot");
}

TEST_F(WidgetRectTest, NestedGroupsMultiplyAlphaAndAllMustAllowEachFlag) {
    loadCanvas(R"([{"name": "Outer",
        "components": [{"type": "WidgetGroup", "alpha": 0.5, "blocksRaycasts": true}],
        "children": [{"name": "Inner",
            "components": [{"type": "WidgetGroup", "alpha": 0.5, "interactable": false}],
            "children": [{"name": "Icon",
                "components": [{"type": "Image", "color": [1, 0, 0, 0.8]}]}]}]}])");
    Image& icon = get<Image>("/UI/Outer/Inner/Icon");
    // The image's own alpha times both groups: 0.8 * 0.5 * 0.5.
    EXPECT_FLOAT_EQ(icon.visibleColor().a, 0.2f);
    EXPECT_EQ(icon.visibleColor().r, 1.0f) << "only the alpha changes";
    GroupState s = groupStateOf(icon.gameObject());
    EXPECT_FALSE(s.interactable);
    EXPECT_TRUE(s.blocksRaycasts);

    // Inner still lets rays be blocked, so the false comes from Outer alone.
    get<WidgetGroup>("/UI/Outer").blocksRaycasts = false;
    EXPECT_FALSE(groupStateOf(icon.gameObject()).blocksRaycasts) << "an outer group decides too";

    // Without Inner the alpha is 0.8 * 0.5, and the only group that denied interaction is out. The
    // state in `s` is a copy taken earlier, so it has to be fetched again.
    get<WidgetGroup>("/UI/Outer/Inner").setEnabled(false);
    s = groupStateOf(icon.gameObject());
    EXPECT_FLOAT_EQ(icon.visibleColor().a, 0.4f) << "a disabled group does not apply";
    EXPECT_TRUE(s.interactable);
}

TEST_F(WidgetRectTest, ContentWritesPicturesAndAlignmentsByName) {
    loadCanvas(R"([{"name": "Card", "components": [{"type": "Image", "sprite": "Sell"}]},
                   {"name": "Blank", "components": [{"type": "Image", "sprite": null}]},
                   {"name": "Price", "components": [{"type": "Text", "alignment": "BottomRight"}]}])");
    Image& card = get<Image>("/UI/Card");
    EXPECT_EQ(card.sprite, Picture{"Sell"});
    EXPECT_TRUE(get<Image>("/UI/Blank").sprite.empty());
    EXPECT_EQ(get<Text>("/UI/Price").alignment, TextAlignment::BottomRight);
    const ComponentType& image = *engine.typeOf(card);
    // Dumping is the reverse of loading: a picture gives its name, and an empty one gives null
    // rather than an empty string.
    EXPECT_EQ(image.dump(card)["sprite"], "Sell");
    EXPECT_EQ(image.dump(get<Image>("/UI/Blank"))["sprite"], nullptr);

    struct Case {
        const char* component;
        const char* expected;
    };
    // One value of the wrong type, one unknown name and one array that is too short. The expected
    // texts start with the component type and field, which the message must name.
    const Case cases[] = {
        {R"({"type": "Image", "sprite": 3})",
         "Image.sprite: expected a picture name or null, got 3"},
        {R"({"type": "Text", "alignment": "Middle"})",
         "Text.alignment: expected one of the enumeration's names"},
        {R"({"type": "WidgetRect", "anchorMin": [0]})",
         "WidgetRect.anchorMin: expected an array of 2"},
    };
    for (const Case& c : cases) {
        std::string scene =
            std::string(R"({"objects": [{"name": "Bad", "components": [)") + c.component + "]}]}";
        // A load that succeeds is recorded as a failure without ending the loop. The message may
        // hold more than the expected text, hence the search instead of a comparison; an exception
        // of another type is not caught here.
        try {
            engine.loadSceneFromJson(Json::parse(scene), "Bad");
            ADD_FAILURE() << "loaded: " << c.expected;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kw::test
