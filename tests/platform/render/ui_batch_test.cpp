// The interface as quads: drawing order that matches the hit test, clipping, group alpha, fills
// and sliced panels.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_batch.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_components.h"

namespace kw {
namespace {

// Loads small scenes written as JSON, turns their canvases into one UiBatch and checks the quads
// that come out. A test calls load(), which parses the objects and steps the engine once, then
// builds a batch on the shared atlas and calls addCanvases. quadColours and quadRect read the
// result back through the index list, six indices to a quad. The atlas is built once for the
// suite, while engine and router are new for each test. The ordering tests tell images apart by
// their red value.
class UiBatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // The suite's hooks are static, so the atlas is held in a raw static pointer: release()
        // gives up ownership here and TearDownTestSuite deletes it. A null result makes SetUp skip
        // each test with the kept error.
        atlas_ = UiAtlas::build(kInterfaceFontPath, error).release();
        atlasError_ = error;
    }
    static void TearDownTestSuite() {
        delete atlas_;
        atlas_ = nullptr;
    }
    void SetUp() override {
        if (!atlas_)
            GTEST_SKIP() << "no interface font: " << atlasError_;
        registerUiComponents(engine.types());
        engine.addSystem(router);
    }
    void TearDown() override { engine.removeSystem(router); }

    void load(const std::string& objects) {
        engine.loadSceneFromJson(Json::parse(R"({"objects": )" + objects + "}"), "Batch");
        engine.step();
    }
    // The colours of the quads in drawing order (first vertex of each).
    std::vector<glm::vec4> quadColours(const UiBatch& b) const {
        std::vector<glm::vec4> out;
        for (size_t q = 0; q < b.quadCount(); ++q)
            out.push_back(b.vertices()[b.indices()[q * 6]].color);
        return out;
    }
    static ScreenRect quadRect(const UiBatch& b, size_t q) {
        // Starts inside out, so the first corner sets both min and max.
        ScreenRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (size_t i = 0; i < 6; ++i) {
            glm::vec2 p = b.vertices()[b.indices()[q * 6 + i]].position;
            r.min = glm::min(r.min, p);
            r.max = glm::max(r.max, p);
        }
        return r;
    }

    static inline UiAtlas* atlas_ = nullptr;
    static inline std::string atlasError_;
    Engine engine;
    // Takes engine by reference, so it must be declared after it. Members are destroyed in reverse
    // order, so the router goes first, and TearDown has to take it out of the engine before that.
    PointerRouter router{engine, engine.input()};
};

// Writes one object with a WidgetRect and an Image coloured (red, 0, 0, 1). `rect` is bare JSON
// fields; `extra` lands right after the colour array and so must begin with its own comma. Doubled
// braces are fmt's escape for literal ones.
std::string image(const char* name, float red, const char* rect, const char* extra = "") {
    return fmt::format(
        R"({{"name": "{}", "components": [{{"type": "WidgetRect", {}}}, {{"type": "Image", "color": [{}, 0, 0, 1]{}}}]}})",
        name, rect, red, extra);
}

constexpr const char* kFixed100 =
    R"("anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [100, 100], "offsetMax": [300, 200])";

TEST_F(UiBatchTest, CanvasesBySortingOrderThenHierarchyAndChildrenOverParents) {
    // Canvas "High" comes first in the hierarchy but sorts above "Low".
    load(fmt::format(
        R"([{{"name": "High", "components": [{{"type": "Canvas", "sortingOrder": 1}}], "children": [{}]}},
            {{"name": "Low", "components": [{{"type": "Canvas"}}], "children": [
              {{"name": "Parent", "components": [{{"type": "WidgetRect", {}}}, {{"type": "Image", "color": [0.2, 0, 0, 1]}}],
                "children": [{}]}}, {}]}}])",
        image("Top", 0.9f, kFixed100), kFixed100, image("Child", 0.3f, kFixed100),
        image("Sibling", 0.4f, kFixed100)));
    UiBatch batch(*atlas_);
    batch.addCanvases(engine);
    std::vector<float> reds;
    for (glm::vec4 c : quadColours(batch))
        reds.push_back(c.r);
    // All four images fill the same rectangle. Low gives no sortingOrder and still comes before
    // High's 1; inside it the walk is depth first: Parent 0.2, its Child 0.3, then Sibling 0.4.
    // High's Top, 0.9, is last.
    EXPECT_EQ(reds, (std::vector<float>{0.2f, 0.3f, 0.4f, 0.9f}));
}

// Whatever is drawn last over a point is what a tap there hits.
TEST_F(UiBatchTest, TopmostQuadIsTheWidgetTheRouterHits) {
    // B and C both sort at 5, so C beats B only by coming later in the hierarchy. The points below
    // find B1 (0.2) over A1 at (110, 110), B2 (0.3) over its earlier sibling at (200, 150), and C1
    // (0.4) over B1 at (290, 150).
    load(fmt::format(
        R"([{{"name": "A", "components": [{{"type": "Canvas", "sortingOrder": 2}}], "children": [{}]}},
            {{"name": "B", "components": [{{"type": "Canvas", "sortingOrder": 5}}], "children": [{}, {}]}},
            {{"name": "C", "components": [{{"type": "Canvas", "sortingOrder": 5}}], "children": [{}]}}])",
        image("A1", 0.1f, kFixed100), image("B1", 0.2f, kFixed100),
        image(
            "B2", 0.3f,
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [150, 120], "offsetMax": [250, 180])"),
        image(
            "C1", 0.4f,
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [280, 100], "offsetMax": [400, 200])")));
    UiBatch batch(*atlas_);
    batch.addCanvases(engine);
    for (glm::vec2 p : {glm::vec2(110, 110), glm::vec2(200, 150), glm::vec2(290, 150)}) {
        const std::vector<Graphic*>& hits = router.widgetsAt(p);
        ASSERT_FALSE(hits.empty());
        float hitRed = hits.front()->color.r;
        // No image has this red, so a point that no quad covers fails the comparison.
        float drawnRed = -1;
        // There is no early exit: later quads paint over earlier ones, so the last match is the
        // one that shows.
        for (size_t q = 0; q < batch.quadCount(); ++q)
            if (quadRect(batch, q).contains(p))
                drawnRed = batch.vertices()[batch.indices()[q * 6]].color.r;
        EXPECT_EQ(drawnRed, hitRed) << p.x << "," << p.y;
    }
}

TEST_F(UiBatchTest, ClipRectCutsQuadsAndTheirTextureCoordinates) {
    // Offsets count from the parent's corner: Half starts at 100 + 50 and spans x 150 to 250, of
    // which View lets through 150 to 200. Outside spans 300 to 400, wholly past the edge, and must
    // leave no quad.
    load(fmt::format(
        R"([{{"name": "UI", "components": [{{"type": "Canvas"}}], "children": [
             {{"name": "View", "components": [{{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
               "offsetMin": [100, 100], "offsetMax": [200, 200]}}, {{"type": "ClipRect"}}],
               "children": [{}, {}]}}]}}])",
        image(
            "Half", 1,
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [50, 0], "offsetMax": [150, 100])",
            R"(, "sprite": "circle")"),
        image(
            "Outside", 1,
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [200, 0], "offsetMax": [300, 100])")));
    UiBatch batch(*atlas_);
    batch.addCanvases(engine);
    ASSERT_EQ(batch.quadCount(), 1u);
    ScreenRect r = quadRect(batch, 0);
    EXPECT_EQ(r.min, glm::vec2(150, 100));
    EXPECT_EQ(r.max, glm::vec2(200, 200));
    const AtlasIcon* circle = atlas_->icon("circle");
    ASSERT_NE(circle, nullptr);
    float uLeft = 1e9f, uRight = -1e9f;
    for (const UiVertex& v : batch.vertices()) {
        uLeft = std::min(uLeft, v.uv.x);
        uRight = std::max(uRight, v.uv.x);
    }
    // The right half of the picture is cut away with the right half of the quad.
    EXPECT_NEAR(uLeft, circle->uvMin.x, 1e-6f);
    // Half of the width is left, so u ends midway across the icon. Were only the positions cut,
    // the whole circle would be squeezed into 50 units.
    EXPECT_NEAR(uRight, (circle->uvMin.x + circle->uvMax.x) * 0.5f, 1e-6f);
}

TEST_F(UiBatchTest, GroupsMultiplyAlphaAndHiddenTreesDrawNothing) {
    // Quarter sits under two nested groups: 1 * 0.5 * 0.5 = 0.25. Invisible has a group alpha of
    // zero and Inactive an inactive parent; neither may add a quad, not even a transparent one.
    load(fmt::format(
        R"([{{"name": "UI", "components": [{{"type": "Canvas"}}], "children": [
             {{"name": "Faded", "components": [{{"type": "WidgetGroup", "alpha": 0.5}}], "children": [
               {{"name": "Inner", "components": [{{"type": "WidgetGroup", "alpha": 0.5}}], "children": [{}]}}]}},
             {{"name": "Gone", "components": [{{"type": "WidgetGroup", "alpha": 0}}], "children": [{}]}},
             {{"name": "Off", "active": false, "children": [{}]}}]}}])",
        image("Quarter", 1, kFixed100), image("Invisible", 1, kFixed100),
        image("Inactive", 1, kFixed100)));
    UiBatch batch(*atlas_);
    batch.addCanvases(engine);
    ASSERT_EQ(batch.quadCount(), 1u);
    EXPECT_FLOAT_EQ(batch.vertices()[0].color.a, 0.25f);
}

TEST_F(UiBatchTest, FillAmountAndSlicedPanels) {
    load(fmt::format(
        R"([{{"name": "UI", "components": [{{"type": "Canvas"}}], "children": [{}, {}]}}])",
        image("Bar", 1, kFixed100, R"(, "fillAmount": 0.25)"),
        image(
            "Panel", 1,
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [500, 500], "offsetMax": [900, 600])",
            R"(, "sprite": "button")")));
    UiBatch batch(*atlas_);
    batch.addCanvases(engine);
    ASSERT_EQ(batch.quadCount(), 10u);  // the bar, then nine pieces
    ScreenRect bar = quadRect(batch, 0);
    EXPECT_EQ(bar.min, glm::vec2(100, 100));
    // A quarter of the 200 width is 50, so the bar ends at x 150 with its height untouched.
    EXPECT_EQ(bar.max, glm::vec2(150, 200));
    const AtlasIcon* button = atlas_->icon("button");
    ASSERT_TRUE(button && button->sliced);
    // Corners keep their size however wide the panel is.
    ScreenRect corner = quadRect(batch, 1);
    EXPECT_EQ(corner.min, glm::vec2(500, 500));
    EXPECT_EQ(corner.size(), glm::vec2(button->border, button->border));
    // Quads 1 to 9 are the panel's pieces, so 5 is the fifth of nine, the centre of the three by
    // three grid. It takes what the borders leave of 400 by 100.
    ScreenRect middle = quadRect(batch, 5);
    EXPECT_EQ(middle.size(), glm::vec2(400 - 2 * button->border, 100 - 2 * button->border));
}

TEST_F(UiBatchTest, TextGlyphsStayInsideACentredBox) {
    load(R"([{"name": "UI", "components": [{"type": "Canvas"}], "children": [
             {"name": "Title", "components": [{"type": "WidgetRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
               "offsetMin": [-400, -60], "offsetMax": [400, 60]},
              {"type": "Text", "text": "Kingsward", "fontSize": 80, "alignment": "Center", "color": [1, 1, 0, 1]}]}]}])");
    UiBatch batch(*atlas_);
    batch.addCanvases(engine);
    ASSERT_EQ(batch.quadCount(), 9u);  // one per letter
    ScreenRect all{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (size_t q = 0; q < batch.quadCount(); ++q) {
        ScreenRect r = quadRect(batch, q);
        all = {glm::min(all.min, r.min), glm::max(all.max, r.max)};
        EXPECT_EQ(batch.vertices()[batch.indices()[q * 6]].color, glm::vec4(1, 1, 0, 1));
    }
    // The box is centred on (960, 540) and runs from 560 to 1360 across and from 480 to 600 in
    // height; the ink must lie strictly inside it.
    EXPECT_GT(all.min.x, 560);
    EXPECT_LT(all.max.x, 1360);
    EXPECT_GT(all.min.y, 480);
    EXPECT_LT(all.max.y, 600);
    // Centred: the ink's middle is near the box's middle.
    EXPECT_NEAR(all.center().x, 960, 12);
    EXPECT_NEAR(all.center().y, 540, 20);
}

}  // namespace
}  // namespace kw
