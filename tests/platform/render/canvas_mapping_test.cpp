// The reference canvas on windows of several sizes and aspect ratios, and pointer points that
// land where the scene under them is drawn.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/canvas_mapping.h"

namespace kw {
namespace {

struct WindowCase {
    const char* name;
    glm::vec2 window;
    float scale;
    glm::vec2 boxMin;
};

class CanvasMappingTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CanvasMappingTest, BoxFitsCentredAndCornersMapBothWays) {
    const WindowCase& c = GetParam();
    CanvasMapping m = CanvasMapping::fit(c.window);
    EXPECT_FLOAT_EQ(m.scale, c.scale);
    EXPECT_NEAR(m.boxMin.x, c.boxMin.x, 1e-3);
    EXPECT_NEAR(m.boxMin.y, c.boxMin.y, 1e-3);
    // The box's top-left window corner is the canvas's top-left (0, 1080): y flips.
    glm::vec2 topLeft = m.windowToCanvas({c.boxMin.x, c.boxMin.y});
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3);
    EXPECT_NEAR(topLeft.y, 1080.0f, 1e-3);
    glm::vec2 bottomRight = m.windowToCanvas(c.window - c.boxMin);
    EXPECT_NEAR(bottomRight.x, 1920.0f, 1e-2);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-2);
    // Round trip through drawing coordinates (bottom-up window units).
    for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(960, 540), glm::vec2(1700, 120)}) {
        glm::vec2 w = m.canvasToWindowBottomUp(p);
        glm::vec2 back = m.windowToCanvas({w.x, c.window.y - w.y});
        EXPECT_NEAR(back.x, p.x, 1e-2);
        EXPECT_NEAR(back.y, p.y, 1e-2);
    }
    // The window outside the box reaches beyond the canvas, never inside it.
    ScreenRect all = m.windowInCanvas();
    EXPECT_LE(all.min.x, 0.001f);
    EXPECT_LE(all.min.y, 0.001f);
    EXPECT_GE(all.max.x, 1919.99f);
    EXPECT_GE(all.max.y, 1079.99f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasMappingTest,
    ::testing::Values(WindowCase{"Reference", {1920, 1080}, 1.0f, {0, 0}},
                      WindowCase{"Smaller16x9", {1280, 720}, 2.0f / 3.0f, {0, 0}},
                      WindowCase{"WidePhone", {2400, 1080}, 1.0f, {240, 0}},
                      WindowCase{"Portrait", {1080, 1920}, 0.5625f, {0, 656.25f}},
                      WindowCase{"FourByThree", {800, 600}, 800.0f / 1920.0f, {0, 75}}),
    [](const auto& test) { return std::string(test.param.name); });

// The renderer widens the camera's projection by clipScale over the whole window; a canvas point
// from worldToScreenPoint must then sit on the window pixel where the object is drawn, for any
// window, or taps on scene objects miss them.
TEST_P(CanvasMappingTest, SceneDrawnWherePointerMapsIt) {
    Engine engine;
    GameObject& eye = engine.createObject("Eye");
    eye.transform().setPosition({3, 12, -20});
    eye.transform().lookAt({0, 0, 0});
    Camera& camera = eye.addComponent<Camera>();
    CanvasMapping m = CanvasMapping::fit(GetParam().window);
    glm::vec2 s = m.clipScale();
    glm::mat4 drawn = glm::scale(glm::mat4(1.0f), {s.x, s.y, 1.0f}) * camera.projectionMatrix() *
                      camera.viewMatrix();
    for (glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(9, 1, 4), glm::vec3(-14, 0, 10)}) {
        glm::vec4 clip = drawn * glm::vec4(world, 1.0f);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        glm::vec2 pixel = (ndc * 0.5f + 0.5f) * m.window;  // bottom-up window units
        glm::vec3 screen = camera.worldToScreenPoint(world);
        glm::vec2 mapped = m.canvasToWindowBottomUp(glm::vec2(screen));
        EXPECT_NEAR(mapped.x, pixel.x, 0.05f) << world.x;
        EXPECT_NEAR(mapped.y, pixel.y, 0.05f) << world.x;
    }
}

}  // namespace
}  // namespace kw
