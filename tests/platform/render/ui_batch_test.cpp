// The interface as quads: drawing order that matches the hit test, clipping, group alpha, fills,
// sliced panels and the look of buttons not in use.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/render/readability.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_batch.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/widget_group.h"

namespace kw {
namespace {

class UiBatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        atlas_ = UiAtlas::build(kInterfaceFontPath, kInterfaceBoldFontPath, error).release();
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

// The player's text size reaches the widgets' text: a label with room grows by the whole
// scale, one in a tight button only as far as the button holds it.
TEST_F(UiBatchTest, TextScaleGrowsWidgetTextWithinItsBox) {
    load(R"([{"name": "UI", "components": [{"type": "Canvas"}], "children": [
             {"name": "Roomy", "components": [{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
               "offsetMin": [100, 600], "offsetMax": [900, 900]},
              {"type": "Text", "text": "Wave", "fontSize": 40, "alignment": "Center"}]},
             {"name": "Tight", "components": [{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
               "offsetMin": [100, 100], "offsetMax": [250, 160]},
              {"type": "Text", "text": "Normal", "fontSize": 40, "alignment": "Center"}]}]}])");
    auto inkOf = [&](float scale) {
        UiBatch batch(*atlas_);
        batch.setTextScale(scale);
        batch.addCanvases(engine);
        std::array<ScreenRect, 2> ink{ScreenRect{glm::vec2(1e9f), glm::vec2(-1e9f)},
                                      ScreenRect{glm::vec2(1e9f), glm::vec2(-1e9f)}};
        EXPECT_EQ(batch.quadCount(), 10u);  // "Wave" and "Normal"
        for (size_t q = 0; q < batch.quadCount(); ++q) {
            ScreenRect r = quadRect(batch, q);
            ScreenRect& into = ink[r.min.y > 400 ? 0 : 1];
            into = {glm::min(into.min, r.min), glm::max(into.max, r.max)};
        }
        return ink;
    };
    const auto normal = inkOf(1.0f), larger = inkOf(1.5f);
    EXPECT_NEAR(larger[0].size().x / normal[0].size().x, 1.5f, 0.02f);
    EXPECT_NEAR(larger[0].size().y / normal[0].size().y, 1.5f, 0.02f);
    // "Normal" at 40 nearly fills a 150-wide button: it grows only part of the way, and stays in.
    EXPECT_GT(larger[1].size().x, normal[1].size().x);
    EXPECT_LT(larger[1].size().x / normal[1].size().x, 1.3f);
    EXPECT_GE(larger[1].min.x, 100.0f);
    EXPECT_LE(larger[1].max.x, 250.0f);
}

// The chat's log line: the name bold and black, the time italic, the message white, the rest
// in the widget's colour; the widget's and its group's alpha apply to every glyph.
// A price's icons follow its last line, the pair centred together, and its plate lies behind
// both; a text that shows no glyph shows no icon either.
TEST_F(UiBatchTest, ATextsIconsFollowItsLastLineAndItsPlateLiesBehindBoth) {
    auto text = [](const char* name, const char* value, int bottom) {
        return fmt::format(
            R"({{"name": "{}", "components": [{{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "offsetMin": [100, {}], "offsetMax": [500, {}]}},
                {{"type": "Text", "text": "{}", "fontSize": 40, "alignment": "Center",
                  "icons": ["coin", "ore"], "iconColors": [[1, 0.8, 0.3, 1], [0.9, 0.6, 0.4, 1]],
                  "plate": [0, 0, 0, 0.8]}}]}})",
            name, bottom, bottom + 100, value);
    };
    load(fmt::format(
        R"([{{"name": "UI", "components": [{{"type": "Canvas"}}], "children": [{}, {}]}}])",
        text("Price", "60", 100), text("Blank", " ", 400)));
    UiBatch batch(*atlas_);
    batch.recordTexts(true);
    batch.addCanvases(engine);
    ASSERT_EQ(batch.texts().size(), 1u) << "the blank text draws nothing at all";
    const DrawnText& drawn = batch.texts()[0];
    const size_t plateQuads = drawn.firstIndex / 6, glyphEnd = drawn.endIndex / 6;
    ASSERT_GT(plateQuads, 0u) << "the plate comes first";
    ASSERT_EQ(glyphEnd - plateQuads, 2u) << "two glyphs";
    ASSERT_EQ(batch.quadCount(), glyphEnd + 2) << "then one quad per icon";

    ScreenRect plate = quadRect(batch, 0);
    for (size_t q = 1; q < plateQuads; ++q) {
        plate.min = glm::min(plate.min, quadRect(batch, q).min);
        plate.max = glm::max(plate.max, quadRect(batch, q).max);
    }
    const ScreenRect lastGlyph = quadRect(batch, glyphEnd - 1);
    const ScreenRect coin = quadRect(batch, glyphEnd), ore = quadRect(batch, glyphEnd + 1);
    EXPECT_EQ(batch.vertices()[batch.indices()[glyphEnd * 6]].color, glm::vec4(1, 0.8f, 0.3f, 1));
    EXPECT_EQ(batch.vertices()[batch.indices()[(glyphEnd + 1) * 6]].color,
              glm::vec4(0.9f, 0.6f, 0.4f, 1));
    EXPECT_GT(coin.min.x, lastGlyph.max.x) << "after the number";
    EXPECT_GE(ore.min.x, coin.max.x) << "side by side";
    EXPECT_NEAR(coin.size().x, coin.size().y, 1e-3f);
    EXPECT_NEAR(coin.size().y, atlas_->capHeight() * 40 / atlas_->baseSize() * 1.45f, 1e-3f);
    // Number and icons are centred as one in the box (x 100 to 500).
    EXPECT_NEAR((quadRect(batch, plateQuads).min.x + ore.max.x) * 0.5f, 300.0f, 4.0f);
    for (const ScreenRect& r : {quadRect(batch, plateQuads), lastGlyph, coin, ore}) {
        EXPECT_LE(plate.min.x, r.min.x);
        EXPECT_GE(plate.max.x, r.max.x);
        EXPECT_LE(plate.min.y, r.min.y);
        EXPECT_GE(plate.max.y, r.max.y);
    }
}

TEST_F(UiBatchTest, TextMarkupColoursItsSpansUnderTheWidgetsAlpha) {
    const std::string line =
        "<b><color=black>Bob</color></b> (<i>9.5.7</i>):  \n<color=white>hello there</color>";
    load(R"([{"name": "UI", "components": [{"type": "Canvas"}], "children": [
             {"name": "Log", "components": [{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
               "offsetMin": [100, 100], "offsetMax": [900, 300]}, {"type": "WidgetGroup", "alpha": 0.5},
              {"type": "Text", "fontSize": 28, "color": [0.2, 0.4, 0.6, 0.8], "text": )" +
         Json(line).dump() + "}]}]}]");
    UiBatch batch(*atlas_);
    batch.addCanvases(engine);
    std::vector<glm::vec4> colours = quadColours(batch);
    ASSERT_EQ(colours.size(), 21u);  // "Bob(9.5.7):" and "hellothere"
    for (size_t q = 0; q < colours.size(); ++q) {
        glm::vec4 want = q < 3    ? glm::vec4(0, 0, 0, 0.4f)
                         : q < 11 ? glm::vec4(0.2f, 0.4f, 0.6f, 0.4f)
                                  : glm::vec4(1, 1, 1, 0.4f);
        EXPECT_NEAR(glm::distance(colours[q], want), 0, 1e-6f) << "quad " << q;
    }
    // Only drawing reads the tags: the widget keeps them.
    EXPECT_EQ(engine.find("/UI/Log")->getComponent<Text>()->text, line);
}

TEST_F(UiBatchTest, BoldTextDrawsTheBoldFaceAndItalicTextLeans) {
    UiBatch batch(*atlas_);
    batch.addText("B<b>B</b><i>l</i>", 80, TextAlignment::TopLeft, {{100, 100}, {900, 300}},
                  glm::vec4(1), kReferenceCanvasRect);
    ASSERT_EQ(batch.quadCount(), 3u);
    ASSERT_EQ(batch.vertices().size(), 12u);
    const std::vector<UiVertex>& v = batch.vertices();
    // The bold B is the bold face's picture, and its heavier strokes make it wider.
    EXPECT_EQ(v[0].uv, atlas_->glyph(U'B', false).uvMin);
    EXPECT_EQ(v[4].uv, atlas_->glyph(U'B', true).uvMin);
    EXPECT_NE(v[4].uv, v[0].uv);
    EXPECT_GT(quadRect(batch, 1).size().x, quadRect(batch, 0).size().x);
    // The italic l's left edge runs up at the slant; the upright B's does not.
    EXPECT_EQ(v[3].position.x, v[0].position.x);
    glm::vec2 up = v[11].position - v[8].position;  // bottom left to top left
    EXPECT_GT(up.y, 40);
    EXPECT_NEAR(up.x, kItalicSlant * up.y, 1e-3f);
    EXPECT_EQ(v[11].uv.x, v[8].uv.x);  // the same column of the picture, leaned
}

// Whether a point is inside one of the batch's triangles.
bool covers(const UiBatch& b, glm::vec2 p) {
    auto cross = [](glm::vec2 a, glm::vec2 c) { return a.x * c.y - a.y * c.x; };
    for (size_t t = 0; t + 2 < b.indices().size(); t += 3) {
        glm::vec2 a = b.vertices()[b.indices()[t]].position;
        glm::vec2 c = b.vertices()[b.indices()[t + 1]].position;
        glm::vec2 d = b.vertices()[b.indices()[t + 2]].position;
        float s1 = cross(c - a, p - a), s2 = cross(d - c, p - c), s3 = cross(a - d, p - d);
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
            return true;
    }
    return false;
}

TEST_F(UiBatchTest, ClipCutsALeaningGlyphAlongItsSlant) {
    const ScreenRect box{{100, 100}, {400, 300}}, clip{{100, 230}, {160, 300}};
    UiBatch whole(*atlas_), cut(*atlas_);
    whole.addText("<i>M</i>", 120, TextAlignment::TopLeft, box, glm::vec4(1), kReferenceCanvasRect);
    cut.addText("<i>M</i>", 120, TextAlignment::TopLeft, box, glm::vec4(1), clip);
    ASSERT_EQ(whole.vertices().size(), 4u);
    ASSERT_GE(cut.vertices().size(), 3u);
    ASSERT_EQ(cut.indices().size() % 3, 0u);
    // The cut covers exactly the part of the leaning glyph inside the clip.
    ScreenRect all = quadRect(whole, 0);
    ASSERT_GT(all.max.x, clip.max.x);
    ASSERT_LT(all.min.y, clip.min.y);
    int inside = 0;
    for (float y = all.min.y + 0.31f; y < all.max.y; y += 1.0f)
        for (float x = all.min.x + 0.37f; x < all.max.x; x += 1.0f) {
            glm::vec2 p{x, y};
            bool want = covers(whole, p) && clip.contains(p);
            inside += want;
            ASSERT_EQ(covers(cut, p), want) << x << "," << y;
        }
    EXPECT_GT(inside, 1000);
    // Each corner of the cut reads the picture where the whole glyph has it there.
    const std::vector<UiVertex>& w = whole.vertices();
    glm::vec2 e1 = w[1].position - w[0].position, e2 = w[3].position - w[0].position;
    float det = e1.x * e2.y - e1.y * e2.x;
    for (const UiVertex& v : cut.vertices()) {
        glm::vec2 d = v.position - w[0].position;
        float s = (d.x * e2.y - d.y * e2.x) / det, t = (e1.x * d.y - e1.y * d.x) / det;
        glm::vec2 uv = w[0].uv + (w[1].uv - w[0].uv) * s + (w[3].uv - w[0].uv) * t;
        EXPECT_NEAR(v.uv.x, uv.x, 1e-5f);
        EXPECT_NEAR(v.uv.y, uv.y, 1e-5f);
    }
}

// Buttons that cannot be used: the same button drawn in use, dimmed (its own flag off or a group
// above switching interaction off) and, as the chosen one of a pair, framed.
TEST_F(UiBatchTest, AButtonNotInUseIsDimmedOrFramedAndItsLookFollowsItsFlag) {
    auto button = [](const char* name, int left, const char* buttonFields) {
        return fmt::format(
            R"({{"name": "{}", "components": [{{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
                 "offsetMin": [{}, 100], "offsetMax": [{}, 200]}},
                {{"type": "Image", "color": [0.2, 0.6, 0.3, 1]}}, {{"type": "Button"{}}}],
               "children": [{{"name": "Label", "components": [{{"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [1, 1]}},
                 {{"type": "Text", "text": "Buy", "fontSize": 30, "alignment": "Center", "color": [1, 1, 1, 1]}}]}}]}})",
            name, left, left + 200, buttonFields);
    };
    load(fmt::format(
        R"([{{"name": "UI", "components": [{{"type": "Canvas"}}], "children": [{}, {}, {}, {}]}}])",
        button("InUse", 100, ""), button("Off", 400, R"(, "interactable": false)"),
        button("Chosen", 700, R"(, "interactable": false, "offLook": "Chosen")"),
        fmt::format(
            R"({{"name": "Locked", "components": [{{"type": "WidgetGroup", "interactable": false}}], "children": [{}]}})",
            button("Inside", 1000, ""))));
    // The colours of the quads drawn inside each button's rectangle, in drawing order.
    auto looks = [&] {
        UiBatch batch(*atlas_);
        batch.addCanvases(engine);
        std::array<std::vector<glm::vec4>, 4> out;
        for (size_t q = 0; q < batch.quadCount(); ++q) {
            ScreenRect r = quadRect(batch, q);
            int slot = static_cast<int>((r.min.x - 100) / 300);
            EXPECT_TRUE(slot >= 0 && slot < 4 && r.max.x <= 100 + slot * 300 + 200 + 1e-3f)
                << "quad " << q << " outside every button";
            if (slot >= 0 && slot < 4)
                out[static_cast<size_t>(slot)].push_back(
                    batch.vertices()[batch.indices()[q * 6]].color);
        }
        return out;
    };
    auto luma = [](glm::vec4 c) {
        return glm::dot(glm::vec3(c), glm::vec3(0.299f, 0.587f, 0.114f));
    };

    auto drawn = looks();
    const std::vector<glm::vec4>& inUse = drawn[0];
    ASSERT_GE(inUse.size(), 4u) << "the panel and three glyphs";
    EXPECT_EQ(inUse[0], glm::vec4(0.2f, 0.6f, 0.3f, 1));
    for (size_t q = 1; q < inUse.size(); ++q)
        EXPECT_EQ(inUse[q], glm::vec4(1)) << "the label is drawn as it is set";
    for (size_t slot : {1u, 3u}) {
        SCOPED_TRACE(slot == 1 ? "its own flag off" : "a group switching interaction off");
        ASSERT_EQ(drawn[slot].size(), inUse.size()) << "the same quads, dimmed";
        for (size_t q = 0; q < inUse.size(); ++q) {
            // The plate darkens more than its label, which keeps its contrast.
            EXPECT_LT(luma(drawn[slot][q]), luma(inUse[q]) * (q == 0 ? 0.7f : 0.85f))
                << "quad " << q;
            EXPECT_EQ(drawn[slot][q].a, inUse[q].a) << "it still covers what lies behind";
        }
        // The panel is greyed too, not only darkened: its green goes toward grey.
        const glm::vec4 panel = drawn[slot][0];
        EXPECT_LT(panel.g - panel.r, (inUse[0].g - inUse[0].r) * 0.55f);
        EXPECT_GE(contrastRatio(glm::vec3(drawn[slot][1]), glm::vec3(panel)), 4.5)
            << "the label stays readable on it";
    }
    // The chosen one keeps its colours and gains a frame of four edges on top.
    ASSERT_EQ(drawn[2].size(), inUse.size() + 4);
    for (size_t q = 0; q < inUse.size(); ++q)
        EXPECT_EQ(drawn[2][q], inUse[q]);
    for (size_t q = inUse.size(); q < drawn[2].size(); ++q)
        EXPECT_GT(luma(drawn[2][q]), 0.7f) << "a bright frame";

    // The look is read at each frame: the flags set back give the look in use.
    engine.find("/UI/Off")->getComponent<Button>()->interactable = true;
    engine.find("/UI/Chosen")->getComponent<Button>()->interactable = true;
    engine.find("/UI/Locked")->getComponent<WidgetGroup>()->interactable = false;
    drawn = looks();
    EXPECT_EQ(drawn[1], inUse);
    EXPECT_EQ(drawn[2], inUse);
    EXPECT_NE(drawn[3], inUse) << "the group still holds its button off";
}

}  // namespace
}  // namespace kw
