// Cameras: projection of world points to the screen and rays back into the world.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/camera.h"
#include "platform/core/engine.h"

namespace kw {
namespace {

// Places a camera at height 90, looking down and toward +z, and checks projection in both
// directions against that known view. The expected centre of (960, 540) fits a 1920 by 1080 screen
// whose y grows upward. Since +x appears on the right while the view faces +z, the axes are
// left-handed.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& o = engine.createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition({113, 90, 155});
        o.transform().lookAt({113, 0, 215});
        camera = &o.addComponent<Camera>();
    }
    Engine engine;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(engine), camera);
    camera->setEnabled(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
}

TEST_F(CameraTest, TheLookedAtPointIsInTheScreenCentreAndRightIsRight) {
    glm::vec3 centre = camera->worldToScreenPoint({113, 0, 215});
    EXPECT_NEAR(centre.x, 960, 0.01);
    EXPECT_NEAR(centre.y, 540, 0.01);
    EXPECT_GT(centre.z, 0);
    EXPECT_GT(camera->worldToScreenPoint({123, 0, 215}).x, 960) << "+x is to the right";
    EXPECT_LT(camera->worldToScreenPoint({113, 0, 200}).y, 540) << "nearer ground is lower";
    // The camera stands at z 155 and faces +z, so a point at z 100 has a negative depth.
    EXPECT_LT(camera->worldToScreenPoint({113, 90, 100}).z, 0) << "behind the camera";
}

TEST_F(CameraTest, ARayFromAScreenPointPassesThroughTheWorldPointShownThere) {
    const glm::vec3 points[] = {{100, 0, 200}, {130, 5, 240}, {113, 0, 215}};
    for (glm::vec3 p : points) {
        glm::vec3 s = camera->worldToScreenPoint(p);
        Ray ray = camera->screenPointToRay({s.x, s.y});
        glm::vec3 toPoint = p - ray.origin;
        // The dot product gives the distance along the ray to the point nearest p, provided the
        // direction has unit length.
        float along = glm::dot(toPoint, ray.direction);
        glm::vec3 closest = ray.at(along);
        EXPECT_LT(glm::length(closest - p), 1e-2f) << p.x << " " << p.z;
    }
}

}  // namespace
}  // namespace kw
