// The match scene in a real window: mouse swipes through the window's own event path carry the
// camera over the four camera screens while every frame is drawn, and a crowded lane draws its
// units with their health bars. Runs on whatever video driver SDL is given (Xvfb, offscreen).
#include <gtest/gtest.h>

#include <cstdlib>

#include "match/game_flow_script.h"
#include "menus/transition_handler.h"
#include "platform/render/renderer.h"
#include "tests/platform/render/window_fixture.h"

namespace kw {
namespace {

class WindowMatchTest : public test::WindowGameTest {
protected:
    void SetUp() override {
        // Under Xvfb (or any display) SDL picks the display's driver; without one, offscreen.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        openGame({1280, 720});
        if (IsSkipped() || HasFatalFailure())
            return;
        auto load = engine().loadScene("GameScene");
        engine().step();
        ASSERT_FALSE(load->failed()) << load->error();
        GameObject* flowObject = engine().find("GameFlow");
        camera = engine().find("Main Camera");
        ASSERT_TRUE(flowObject && camera) << "the match scene has its flow and camera";
        flow = flowObject->getComponent<GameFlowScript>();
        ASSERT_NE(flow, nullptr);
    }

    GameFlowScript* flow = nullptr;
    GameObject* camera = nullptr;
};

TEST_F(WindowMatchTest, MouseSwipesCarryTheCameraOverEveryScreen) {
    camera->getComponent<TransitionHandler>()->setEnabled(true);  // as the match start does
    frames(70);
    ASSERT_EQ(camera->transform().position(), flow->buildCameraPos);
    // Strokes of 260 window pixels through the upper half, well above the build overlay.
    const glm::ivec2 centre{640, 300};
    struct Move {
        glm::ivec2 along;
        glm::vec3 GameFlowScript::*screen;
        const char* name;
    };
    const Move moves[] = {
        {{0, -260}, &GameFlowScript::kingCameraPos, "up to the king screen"},
        {{0, 260}, &GameFlowScript::buildCameraPos, "down to the build screen"},
        {{260, 0}, &GameFlowScript::workerCameraPos, "right to the worker screen"},
        {{-260, 0}, &GameFlowScript::buildCameraPos, "left back to the build screen"},
        {{-260, 0}, &GameFlowScript::multiplayerPos, "left to the multiplayer screen"},
        {{260, 0}, &GameFlowScript::buildCameraPos, "right back to the build screen"},
    };
    for (const Move& m : moves) {
        stroke(centre - m.along / 2, centre + m.along / 2, 4, /*drawEachFrame=*/true);
        frames(70);
        EXPECT_EQ(camera->transform().position(), flow->*m.screen) << m.name;
    }
}

TEST_F(WindowMatchTest, ThreeHundredUnitsOnTheLaneDrawWithTheirHealthBars) {
    const GameObject* archer = engine().findTemplate("Test Archer");
    const GameObject* grunt = engine().findTemplate("Test Grunt");
    ASSERT_TRUE(archer && grunt);
    FrameStats empty;
    std::string error;
    frame();
    ASSERT_TRUE(window->drawOffscreen(engine(), {1280, 720}, 0, error, &empty)) << error;
    GameObject* minions = engine().find("MinionsAlive");
    for (int i = 0; i < 300; ++i) {
        const bool legion = i < 150;
        const int row = (i % 150) / 15, column = i % 15;
        glm::vec3 at{88.0f + column * 3.2f, 0.0f, (legion ? 108.0f : 78.0f) - row * 3.0f};
        engine().instantiate(legion ? *archer : *grunt, at, glm::quat(1, 0, 0, 0),
                             legion ? nullptr : minions);
    }
    frames(3);
    FrameStats crowded;
    ASSERT_TRUE(window->drawOffscreen(engine(), {1280, 720}, 0.1, error, &crowded)) << error;
    EXPECT_GE(crowded.meshInstances - empty.meshInstances, 300);
    // Units of one kind share a mesh: the crowd adds two instanced draws, not three hundred.
    EXPECT_LE(crowded.meshGroups - empty.meshGroups, 2);
    // Two quads per bar: its back and its fill.
    EXPECT_GE(crowded.billboardQuads - empty.billboardQuads, 600);
}

}  // namespace
}  // namespace kw
