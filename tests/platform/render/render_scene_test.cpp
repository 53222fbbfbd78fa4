// Renders small scenes offscreen and reads the pixels back: meshes where the camera shows them,
// shadows, widgets at their rectangles, text inside its box, on captures of several shapes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/canvas_mapping.h"
#include "platform/render/game_window.h"
#include "platform/render/render_components.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"

namespace kw {
namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -10], "rotation": [30, 0, 0],
   "components": [{"type": "Camera"}]},
  {"name": "Sun", "rotation": [45, 90, 0], "components": [{"type": "Light"}]},
  {"name": "Ground", "position": [0, -0.05, 0],
   "components": [{"type": "MeshShape", "size": [30, 0.1, 30], "color": [0.8, 0.8, 0.8, 1]}]},
  {"name": "Crate", "position": [0, 0.5, 0],
   "components": [{"type": "MeshShape", "size": [1, 1, 1], "color": [0.9, 0.1, 0.1, 1]}]},
  {"name": "Label", "position": [0, 3.2, 0],
   "components": [{"type": "WorldText", "text": "+25", "fontSize": 30, "color": [1, 0.9, 0.1, 1]}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "components": [
      {"type": "WidgetRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [100, 100], "offsetMax": [400, 250]},
      {"type": "Image", "color": [0.1, 0.8, 0.2, 1]}, {"type": "Button"}]},
    {"name": "Plate", "components": [
      {"type": "WidgetRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "offsetMin": [-700, -200], "offsetMax": [-100, -50]},
      {"type": "Image", "color": [0.05, 0.05, 0.1, 1]}], "children": [
      {"name": "Title", "components": [{"type": "Text", "text": "Kingsward", "fontSize": 90,
        "alignment": "Center"}]}]}]}
]})";

struct Capture {
    glm::ivec2 size;
    std::vector<uint8_t> rgba;
    glm::vec3 at(glm::vec2 windowBottomUp) const {
        int x = std::clamp(static_cast<int>(windowBottomUp.x), 0, size.x - 1);
        int y = std::clamp(size.y - 1 - static_cast<int>(windowBottomUp.y), 0, size.y - 1);
        size_t i = (static_cast<size_t>(y) * size.x + x) * 4;
        return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
    }
};

float luminance(glm::vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

class RenderSceneTest : public ::testing::TestWithParam<glm::ivec2> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.hidden = true;
        window_ = GameWindow::open(options, error_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_)
            GTEST_SKIP() << "no OpenGL ES 3 context could be made: " << error_;
        registerUiComponents(engine.types());
        registerRenderComponents(engine.types());
        registerCoreComponents(engine.types());
        engine.loadSceneFromJson(Json::parse(kScene), "RenderTest");
        engine.step();
    }
    Capture capture(glm::ivec2 size) {
        Capture c{size, {}};
        std::string error;
        EXPECT_TRUE(window_->capture(engine, size, 0.0, c.rgba, error)) << error;
        return c;
    }
    // Where a world point is drawn on a capture, through the pointer's mapping.
    glm::vec2 drawnAt(glm::vec3 world, const CanvasMapping& m) {
        return m.canvasToWindowBottomUp(glm::vec2(Camera::main(engine)->worldToScreenPoint(world)));
    }

    static inline GameWindow* window_ = nullptr;
    static inline std::string error_;
    Engine engine;
};

TEST_P(RenderSceneTest, MeshesShadowsWidgetsAndTextWhereExpected) {
    glm::ivec2 size = GetParam();
    Capture shot = capture(size);
    ASSERT_EQ(shot.rgba.size(), static_cast<size_t>(size.x * size.y * 4));
    CanvasMapping m = CanvasMapping::fit(glm::vec2(size));

    // The red crate where the camera shows its front face.
    glm::vec3 crate = shot.at(drawnAt({0, 0.5f, -0.5f}, m));
    EXPECT_GT(crate.r, 0.3f);
    EXPECT_GT(crate.r, 2.0f * (crate.g + crate.b)) << crate.r << " " << crate.g << " " << crate.b;

    // The sun shines towards +x, so the crate's shadow falls on the ground to its right; the
    // same distance to its left is in full sun.
    float shaded = luminance(shot.at(drawnAt({1.1f, 0, 0.2f}, m)));
    float sunny = luminance(shot.at(drawnAt({-1.1f, 0, 0.2f}, m)));
    EXPECT_LT(shaded, sunny * 0.8f) << shaded << " vs " << sunny;

    // The button's colour at its rectangle's centre, and not beside it.
    glm::vec3 button = shot.at(m.canvasToWindowBottomUp({250, 175}));
    EXPECT_NEAR(button.r, 0.1f, 0.02f);
    EXPECT_NEAR(button.g, 0.8f, 0.02f);
    EXPECT_NEAR(button.b, 0.2f, 0.02f);
    glm::vec3 beside = shot.at(m.canvasToWindowBottomUp({450, 175}));
    EXPECT_FALSE(std::abs(beside.g - 0.8f) < 0.02f && std::abs(beside.r - 0.1f) < 0.02f);

    // White text on the dark plate: bright pixels inside the title's box, none near its corners.
    int bright = 0, dark = 0;
    for (float x = 1220; x < 1820; x += 3)
        for (float y = 880; y < 1030; y += 3) {
            float l = luminance(shot.at(m.canvasToWindowBottomUp({x, y})));
            bright += l > 0.8f;
            dark += l < 0.15f;
        }
    EXPECT_GT(bright, 100);
    EXPECT_GT(dark, bright);  // letters cover only part of the plate
    EXPECT_LT(luminance(shot.at(m.canvasToWindowBottomUp({1225, 885}))), 0.15f);

    // The floating number faces the camera above the crate, in its own colour.
    glm::vec2 label = drawnAt({0, 3.2f, 0}, m);
    int yellow = 0;
    for (float dx = -40; dx <= 40; dx += 2)
        for (float dy = -20; dy <= 20; dy += 2) {
            glm::vec3 c = shot.at(label + glm::vec2(dx, dy) * m.scale);
            yellow += c.r > 0.8f && c.g > 0.7f && c.b < 0.4f;
        }
    EXPECT_GT(yellow, 5);

    if (HasFailure()) {  // keep the picture for whoever reads the failure
        std::string file = ::testing::TempDir() + "render_scene_" + std::to_string(size.x) + "x" +
                           std::to_string(size.y) + ".png";
        std::string error;
        if (writePng(file, size, shot.rgba, error))
            ADD_FAILURE() << "the capture is in " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderSceneTest,
                         ::testing::Values(glm::ivec2(960, 540), glm::ivec2(800, 800),
                                           glm::ivec2(1200, 500)),
                         [](const auto& test) {
                             return std::to_string(test.param.x) + "x" +
                                    std::to_string(test.param.y);
                         });

// What the camera cannot see is not drawn, but what stands outside its view still casts the
// shadows that fall into it, and a shape whose middle is out of view still shows its part in it.
TEST_F(RenderSceneTest, OnlyWhatCanShowIsDrawnAndShadowsFromOutsideTheViewStillFall) {
    engine.loadSceneFromJson(Json::parse(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -10], "rotation": [30, 0, 0],
       "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [40, 0, 0], "components": [{"type": "Light"}]},
      {"name": "Ground", "position": [0, -0.05, 0], "components": [
        {"type": "MeshShape", "size": [40, 0.1, 40], "color": [0.8, 0.8, 0.8, 1], "castShadows": false}]},
      {"name": "Pillar behind the camera", "position": [0, 0, -24], "components": [
        {"type": "MeshShape", "size": [2, 24, 2], "offset": [0, 12, 0], "color": [0.5, 0.5, 0.5, 1]}]},
      {"name": "Far away", "position": [400, 0, 0], "components": [
        {"type": "MeshShape", "size": [1, 1, 1], "color": [1, 0, 1, 1]}]},
      {"name": "Long wall", "position": [-24, 1, 8], "components": [
        {"type": "MeshShape", "size": [30, 2, 1], "color": [0.1, 0.2, 0.9, 1]}]}
    ]})"),
                             "Culling");
    engine.step();
    const glm::ivec2 size{960, 540};
    std::string error;
    FrameStats stats;
    ASSERT_TRUE(window_->drawOffscreen(engine, size, 0.0, error, &stats)) << error;
    EXPECT_EQ(stats.meshInstances, 2) << "the ground and the wall; the pillar and the far box not";
    Capture shot = capture(size);
    CanvasMapping m = CanvasMapping::fit(glm::vec2(size));
    // The pillar's shadow runs forward along x = 0 into the view.
    float shaded = luminance(shot.at(drawnAt({0, 0, 1}, m)));
    float sunny = luminance(shot.at(drawnAt({4, 0, 1}, m)));
    EXPECT_LT(shaded, sunny * 0.8f) << shaded << " vs " << sunny;
    glm::vec3 wall = shot.at(drawnAt({-10, 1, 7.5f}, m));
    EXPECT_GT(wall.b, 2.0f * wall.r) << wall.r << " " << wall.g << " " << wall.b;
}

// A narrow view from high up: the sun's box shrinks to what the camera can see, so a caster far
// to the side stays out of the shadow map, while one out of view whose shadow reaches into it
// is still drawn there and still darkens the ground.
TEST_F(RenderSceneTest, TheShadowMapHoldsOnlyCastersWhoseShadowsCanBeSeen) {
    engine.loadSceneFromJson(Json::parse(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 60, -35], "rotation": [60, 0, 0],
       "components": [{"type": "Camera", "fieldOfView": 20}]},
      {"name": "Sun", "rotation": [40, 0, 0], "components": [{"type": "Light", "shadowDistance": 160}]},
      {"name": "Ground", "position": [0, -0.05, 0], "components": [
        {"type": "MeshShape", "size": [200, 0.1, 200], "color": [0.8, 0.8, 0.8, 1], "castShadows": false}]},
      {"name": "Pillar below the view", "position": [0, 0, -30], "components": [
        {"type": "MeshShape", "size": [2, 24, 2], "offset": [0, 12, 0], "color": [0.5, 0.5, 0.5, 1]}]},
      {"name": "Tower to the side", "position": [60, 0, 0], "components": [
        {"type": "MeshShape", "size": [2, 24, 2], "offset": [0, 12, 0], "color": [0.5, 0.5, 0.5, 1]}]}
    ]})"),
                             "Narrow");
    engine.step();
    const glm::ivec2 size{960, 540};
    std::string error;
    FrameStats stats;
    ASSERT_TRUE(window_->drawOffscreen(engine, size, 0.0, error, &stats)) << error;
    EXPECT_EQ(stats.shadowInstances, 1) << "the pillar casts into the view, the tower cannot";
    Capture shot = capture(size);
    CanvasMapping m = CanvasMapping::fit(glm::vec2(size));
    float shaded = luminance(shot.at(drawnAt({0, 0, -5}, m)));
    float sunny = luminance(shot.at(drawnAt({6, 0, -5}, m)));
    EXPECT_LT(shaded, sunny * 0.8f) << shaded << " vs " << sunny;
}

// The pixels of a button that cannot be used: greyer and darker than the same button in use.
TEST_F(RenderSceneTest, AButtonNotInUseIsDrawnDimmed) {
    const glm::ivec2 size{960, 540};
    CanvasMapping m = CanvasMapping::fit(glm::vec2(size));
    const glm::vec2 centre = m.canvasToWindowBottomUp({250, 175});
    const glm::vec3 inUse = capture(size).at(centre);
    engine.find("/UI/Button")->getComponent<Button>()->interactable = false;
    const glm::vec3 off = capture(size).at(centre);
    EXPECT_LT(luminance(off), luminance(inUse) * 0.7f);
    EXPECT_LT(off.g - off.r, (inUse.g - inUse.r) * 0.5f) << "its green goes toward grey";
}

// The window's frames: one that would look as the last one shown is not drawn; any change to
// what shows (the interface, a mesh's place, the size) draws again.
TEST_F(RenderSceneTest, TheWindowSkipsAFrameThatWouldLookTheSame) {
    ASSERT_TRUE(window_->renderFrame(engine, 0.0).drawn) << "the first frame";
    EXPECT_FALSE(window_->renderFrame(engine, 0.0).drawn);
    EXPECT_FALSE(window_->renderFrame(engine, 0.5).drawn) << "nothing here moves with time";
    engine.find("/UI/Plate/Title")->getComponent<Text>()->text = "Kingsward!";
    EXPECT_TRUE(window_->renderFrame(engine, 0.5).drawn) << "a changed text";
    EXPECT_FALSE(window_->renderFrame(engine, 0.5).drawn);
    engine.find("/Crate")->transform().setPosition({0.5f, 0.5f, 0});
    EXPECT_TRUE(window_->renderFrame(engine, 0.5).drawn) << "a moved mesh";
    engine.find("/UI/Button")->getComponent<Button>()->interactable = false;
    EXPECT_TRUE(window_->renderFrame(engine, 0.5).drawn) << "a button's look";
    EXPECT_FALSE(window_->renderFrame(engine, 0.5).drawn);
    // A capture draws whatever the window skips.
    FrameStats stats;
    std::string error;
    ASSERT_TRUE(window_->drawOffscreen(engine, {320, 180}, 0.5, error, &stats)) << error;
    EXPECT_TRUE(stats.drawn);
    EXPECT_FALSE(window_->renderFrame(engine, 0.5).drawn);
}

TEST_F(RenderSceneTest, WriteAndCaptureRejectBadInput) {
    std::vector<uint8_t> rgba;
    std::string error;
    EXPECT_FALSE(window_->capture(engine, {0, 10}, 0.0, rgba, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", {2, 2}, std::vector<uint8_t>(16), error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(writePng("unused.png", {2, 2}, std::vector<uint8_t>(15), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kw
