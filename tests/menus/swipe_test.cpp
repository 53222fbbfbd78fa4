// Swipes on the match screen and the camera moves they make, the splash's hand-over to the start
// scene, and the back key.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "match/game_flow_script.h"
#include "menus/movie_camera_script.h"
#include "menus/swipe_manager.h"
#include "menus/transition_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget_rect.h"
#include "tests/console_game.h"

namespace kw {

// GoogleTest finds this by argument-dependent lookup, so it sits in kw beside Swipe, and a failed
// comparison prints "Up" instead of a number. The enum's value is the index into the names, so
// their order has to follow the enumerators, and a new enumerator needs a name here or the read
// runs past the array.
void PrintTo(Swipe s, std::ostream* os) {
    static const char* const names[] = {"None", "Up", "Down", "Left", "Right"};
    *os << names[static_cast<int>(s)];
}

namespace {

// The match camera with its swipe detector and transition handler, a match flow that runs no
// routines of its own (so the flags the handler sets stay readable), the info panel and a
// 180-pixel build overlay along the bottom edge.
const char* const kSwipeScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [113, 90, 155], "rotation": [50, 180, 0],
   "components": [{"type": "Camera"}, {"type": "Animator", "controller": "MatchCamera"},
                  {"type": "SwipeManager"}, {"type": "TransitionHandler"}]},
  {"name": "GameFlow", "components": [{"type": "GameFlowScript", "enabled": false}]},
  {"name": "ClickHandler", "components": [{"type": "ClickHandler"}]},
  {"name": "Main UI", "components": [{"type": "Canvas"}, {"type": "WidgetRect"}], "children": [
    {"name": "Build Overlay", "components": [{"type": "WidgetRect", "anchorMin": [0, 0],
     "anchorMax": [1, 0], "offsetMin": [0, 0], "offsetMax": [0, 180]}]}]}
]})";

// The swipe direction is a static of the detector: each test leaves none behind.
class RuntimeTest : public test::ConsoleGameTest {
protected:
    // The reset comes after the base class has torn down, so nothing that still runs during
    // teardown can write a direction into the next test.
    void TearDown() override {
        ConsoleGameTest::TearDown();
        SwipeManager::swipeDirection = Swipe::None;
    }
};

class SwipeTest : public RuntimeTest {
protected:
    // Loads the small scene above instead of the game's own, then steps once before looking
    // anything up. The pointers kept here refer to objects of that scene, so a test that loads
    // another scene derives from RuntimeTest and does its own lookups.
    void SetUp() override {
        RuntimeTest::SetUp();
        engine().loadSceneFromJson(Json::parse(kSwipeScene), "Swipes");
        engine().step();
        camera = &object("/Main Camera");
        animator = camera->getComponent<Animator>();
        flow = object("/GameFlow").getComponent<GameFlowScript>();
        engine().advance(1.1);  // the camera settles on the build screen
    }
    // Press, one move half-way, release: the swipe is read in the release frame.
    void stroke(glm::vec2 from, glm::vec2 to) {
        // The press gets a frame of its own, so the detector sees the start point before the
        // pointer moves.
        engine().input().pointerPress(from);
        engine().step();
        engine().input().pointerMove((from + to) * 0.5f);
        engine().step();
        // Only one step follows the release. Callers have to check the direction right after
        // stroke() returns, because the next step sets it back to None.
        engine().input().pointerRelease(to);
        engine().step();
    }
    glm::vec3 cameraPosition() const { return camera->transform().position(); }

    // Filled in by SetUp and valid as long as its scene is loaded.
    GameObject* camera = nullptr;
    Animator* animator = nullptr;
    GameFlowScript* flow = nullptr;
};

// Runs all strokes through one scene, one after another. The strokes that count also move the
// camera, but the expectations concern only the detector's static direction, so the rows do not
// depend on which screen is showing.
TEST_F(SwipeTest, StrokesAreClassifiedByLengthStartAndDirection) {
    struct Case {
        const char* what;
        glm::vec2 from, to;
        Swipe expected;
    };
    // 30° off the vertical is x = 0.5 of a unit stroke: 29° still counts, 31° does not.
    const glm::vec2 off29{std::sin(glm::radians(29.0f)), std::cos(glm::radians(29.0f))};
    // Both vectors have length 1 and are measured from the vertical, so x is the sine: about 0.485
    // at 29 degrees and 0.515 at 31, on either side of the 0.5 limit. Swapping x and y measures
    // the same angle from the horizontal, which the "off right" row uses.
    const glm::vec2 off31{std::sin(glm::radians(31.0f)), std::cos(glm::radians(31.0f))};
    // Each row should fail or pass for one reason only. The 45 degree rows move 177 pixels on both
    // axes, about 250 in all, so they are long enough and only their direction rules them out. The
    // rows at 29 and 31 degrees are 300 pixels long for the same reason.
    const Case cases[] = {
        {"150 px up is too short", {960, 500}, {960, 650}, Swipe::None},
        {"199 px up is too short", {960, 500}, {960, 699}, Swipe::None},
        {"200 px up is just long enough", {960, 500}, {960, 700}, Swipe::Up},
        {"250 px straight up", {960, 500}, {960, 750}, Swipe::Up},
        {"250 px straight down", {960, 800}, {960, 550}, Swipe::Down},
        {"250 px left", {1200, 600}, {950, 600}, Swipe::Left},
        {"250 px right", {700, 600}, {950, 600}, Swipe::Right},
        {"45 degrees up and right", {800, 400}, {800 + 177, 400 + 177}, Swipe::None},
        {"45 degrees down and left", {1000, 800}, {1000 - 177, 800 - 177}, Swipe::None},
        {"29 degrees off up", {800, 400}, glm::vec2(800, 400) + off29 * 300.0f, Swipe::Up},
        {"31 degrees off up", {800, 400}, glm::vec2(800, 400) + off31 * 300.0f, Swipe::None},
        {"29 degrees off right",
         {800, 400},
         glm::vec2(800, 400) + glm::vec2(off29.y, off29.x) * 300.0f,
         Swipe::Right},
        {"starts over the build overlay", {960, 100}, {960, 900}, Swipe::None},
        {"starts just below twice the overlay's height", {960, 179}, {960, 800}, Swipe::None},
        {"starts at twice the overlay's height", {960, 180}, {960, 800}, Swipe::Up},
        {"ends over the overlay but starts above it", {960, 700}, {960, 20}, Swipe::Down},
    };
    for (const Case& c : cases) {
        stroke(c.from, c.to);
        EXPECT_EQ(SwipeManager::swipeDirection, c.expected) << c.what;
        // No input arrives in this frame, so the detector has to clear the direction by itself. If
        // it stayed set, whatever polls it each frame would act on the same swipe again.
        engine().step();
        EXPECT_EQ(SwipeManager::swipeDirection, Swipe::None) << c.what << ": one frame only";
    }
}

// Follows one swipe from the detector through the handler to the animator. The order of the checks
// matters: the direction and the trigger are visible only at the end of the release frame, and one
// step later both have been used up.
TEST_F(SwipeTest, ASwipeUpLastsOneFrameFiresItsTriggerOnceAndReachesTheKingScreen) {
    const glm::vec3 build = cameraPosition();
    stroke({960, 500}, {960, 750});
    ASSERT_EQ(SwipeManager::swipeDirection, Swipe::Up);
    // The trigger is still pending here because the animator consumes it in the next step, where
    // the state becomes King.
    EXPECT_TRUE(animator->isTriggerSet("SwipeUp"));
    EXPECT_FLOAT_EQ(flow->CameraMoveTime(), TransitionHandler::kSwipeMoveTime);
    EXPECT_FALSE(flow->NextWaveSwipe());
    engine().step();
    EXPECT_EQ(SwipeManager::swipeDirection, Swipe::None);
    EXPECT_EQ(animator->currentStateName(), "King");
    // Gives the move time to finish. The comparison below is exact, so a camera still on its way
    // would fail it.
    engine().advance(1.6);
    EXPECT_EQ(cameraPosition(), flow->kingCameraPos);
    EXPECT_NE(cameraPosition(), build);
    // The king screen has no move up: a second trigger would still be pending here.
    EXPECT_FALSE(animator->isTriggerSet("SwipeUp")) << "the trigger was set once";
}

// Puts all four triggers in the animator before the swipe is read and expects just one afterwards.
// In the "SwipeDown" row, for example, Up, Left and Right have to be gone after the release frame,
// Down has to be set, and the flow has to be asked for the next wave.
TEST_F(SwipeTest, EachDirectionSetsOnlyItsOwnTriggerAndOnlyDownAsksForTheNextWave) {
    struct Case {
        glm::vec2 from, to;
        const char* trigger;
        bool nextWave;
    };
    const Case cases[] = {
        {{960, 500}, {960, 800}, "SwipeUp", false},
        {{960, 800}, {960, 500}, "SwipeDown", true},
        {{1200, 600}, {900, 600}, "SwipeLeft", false},
        {{700, 600}, {1000, 600}, "SwipeRight", false},
    };
    const char* const all[] = {"SwipeUp", "SwipeDown", "SwipeLeft", "SwipeRight"};
    for (const Case& c : cases) {
        // A move left pending from before is dropped: at most one remains.
        for (const char* t : all)
            animator->setTrigger(t);
        // Clears what the previous row left in the flow. Without this, the next-wave request made
        // by the Down row would still be set when the Left row expects none.
        flow->NextWaveSwipe(false);
        flow->CameraMoveTime(0);
        engine().input().pointerPress(c.from);
        engine().step();
        // Set a second time because the animator may have consumed a trigger during the press
        // frame. All four have to be pending when the release is classified.
        for (const char* t : all)
            animator->setTrigger(t);
        engine().input().pointerRelease(c.to);
        engine().step();
        for (const char* t : all)
            EXPECT_EQ(animator->isTriggerSet(t), std::string_view(t) == c.trigger)
                << c.trigger << " swiped, " << t << " tested";
        EXPECT_EQ(flow->NextWaveSwipe(), c.nextWave) << c.trigger;
        EXPECT_FLOAT_EQ(flow->CameraMoveTime(), TransitionHandler::kSwipeMoveTime) << c.trigger;
        for (const char* t : all)
            animator->resetTrigger(t);
        engine().step();
        // The leftover triggers were dropped above, so this is the only one pending. It gets the
        // same 1.1 seconds that SetUp allows the camera to settle before the next row begins.
        animator->setTrigger("BuildPhaseStarted");
        engine().advance(1.1);
    }
}

// The first stroke leaves the direction at Up, and no idle frame follows to clear it. The None
// expected at the end therefore has to come from the frame that handles the diagonal.
TEST_F(SwipeTest, ADiagonalReleasedRightAfterASwipeDoesNotRepeatIt) {
    stroke({960, 500}, {960, 800});
    ASSERT_EQ(SwipeManager::swipeDirection, Swipe::Up);
    // Pressed and released within the next frame, long enough but at 45 degrees.
    engine().input().pointerPress({600, 400});
    // No step lies between press and release, so the detector meets both in one frame. The stroke
    // covers 250 pixels on each axis, about 354 in all, so length alone would let it through.
    engine().input().pointerRelease({850, 650});
    engine().step();
    EXPECT_EQ(SwipeManager::swipeDirection, Swipe::None);
}

// The detector and the handler are separate components: one publishes the direction, the other
// turns it into a trigger, a move time and a next-wave request. Switching off the handler must
// stop those three and leave the direction readable.
TEST_F(SwipeTest, ADisabledHandlerMovesNothingAndADisabledDetectorForgetsTheStroke) {
    auto& handler = *camera->getComponent<TransitionHandler>();
    auto& detector = *camera->getComponent<SwipeManager>();
    handler.setEnabled(false);
    // Zeroed so that the check below can tell an untouched value from one the handler has written.
    flow->CameraMoveTime(0);
    stroke({960, 800}, {960, 500});
    EXPECT_EQ(SwipeManager::swipeDirection, Swipe::Down) << "the detector still reads swipes";
    EXPECT_FALSE(animator->isTriggerSet("SwipeDown"));
    EXPECT_FALSE(flow->NextWaveSwipe());
    EXPECT_FLOAT_EQ(flow->CameraMoveTime(), 0);
    // The stroke runs from y 800 to y 500, a vector of (0, -300), which becomes (0, -1).
    EXPECT_EQ(detector.currentSwipe, glm::vec2(0, -1)) << "normalised once classified";

    // No step follows, so disabling has to clear the direction and the current swipe at once. The
    // two press positions keep their last values.
    detector.setEnabled(false);
    EXPECT_EQ(SwipeManager::swipeDirection, Swipe::None);
    EXPECT_EQ(detector.currentSwipe, glm::vec2(0, 0));
    EXPECT_EQ(detector.firstPressPos, glm::vec2(960, 800));
    EXPECT_EQ(detector.secondPressPos, glm::vec2(960, 500));
}

// The game's own match scene: the console's swipes carry the camera over all four screens.
TEST_F(RuntimeTest, ScriptedSwipesVisitEveryCameraScreenOfTheMatchScene) {
    ASSERT_EQ(console->execute("scene GameScene"), (Json{{"ok", true}}));
    GameObject& camera = object("/Main Camera");
    auto& flow = *object("/GameFlow").getComponent<GameFlowScript>();
    camera.getComponent<TransitionHandler>()->setEnabled(true);  // as the match start does
    engine().advance(1.1);
    // The moves below are relative to the current screen, so the tour has to start from the build
    // screen.
    ASSERT_EQ(camera.transform().position(), flow.buildCameraPos);
    // The expected screen is a pointer to member, so the position is read from the scene's own
    // GameFlowScript and no coordinates are repeated here.
    struct Move {
        const char* swipe;
        glm::vec3 GameFlowScript::*screen;
    };
    // The order matters, since each move starts where the one before it ended. Every trip away
    // from the build screen is followed by the opposite swipe back: up then down, right then left,
    // left then right.
    const Move moves[] = {
        {"up", &GameFlowScript::kingCameraPos},      {"down", &GameFlowScript::buildCameraPos},
        {"right", &GameFlowScript::workerCameraPos}, {"left", &GameFlowScript::buildCameraPos},
        {"left", &GameFlowScript::multiplayerPos},   {"right", &GameFlowScript::buildCameraPos},
    };
    for (const Move& m : moves) {
        ASSERT_EQ(console->execute(fmt::format("swipe {}", m.swipe)), (Json{{"ok", true}}));
        engine().advance(1.2);
        EXPECT_EQ(camera.transform().position(), flow.*m.screen) << "after swipe " << m.swipe;
        // The camera looks down at the ground of each screen.
        EXPECT_LT(camera.transform().forward().y, -0.5f) << m.swipe;
    }
}

TEST_F(RuntimeTest, TheSplashHandsOverToTheStartSceneAfterThreeAndAHalfSecondsOfRealTime) {
    // Real time runs while the game is paused, so a zero time scale hands over just the same.
    for (float timeScale : {1.0f, 0.0f}) {
        ASSERT_EQ(console->execute("scene Splash"), (Json{{"ok", true}}));
        engine().clock().timeScale = timeScale;
        const double begin = engine().clock().realTime;
        // Stops 0.05 seconds short of the hand-over, to show that the splash has not left early.
        while (engine().clock().realTime - begin < 3.45)
            engine().step();
        EXPECT_EQ(engine().activeScene().name(), "Splash") << "time scale " << timeScale;
        // The frame limit turns a splash that never ends into a failed check instead of an endless
        // loop.
        int frames = 0;
        while (engine().activeScene().name() == "Splash" && frames < 120) {
            engine().step();
            ++frames;
        }
        EXPECT_EQ(engine().activeScene().name(), "StartScene") << "time scale " << timeScale;
        // The tolerance absorbs rounding in a clock time that is summed frame by frame.
        EXPECT_GE(engine().clock().realTime - begin, 3.5 - 1e-9) << "time scale " << timeScale;
        engine().clock().timeScale = 1;
    }
}

TEST_F(RuntimeTest, TheBackKeyStepsBackOneMenuLayerPerPress) {
    ASSERT_EQ(console->execute("scene GameScene"), (Json{{"ok", true}}));
    GameObject& single = object("ConfirmWindowSinglePlayer");
    GameObject& multi = object("ConfirmWindowMultiPlayer");
    single.setActive(true);
    multi.setActive(true);
    // Held over several frames, the key is one press: only the topmost window closes.
    engine().input().keyPress("Escape");
    engine().step(3);
    engine().input().keyRelease("Escape");
    // This frame lets the key come up, so the next Escape counts as a new press.
    engine().step();
    EXPECT_FALSE(multi.activeSelf());
    EXPECT_TRUE(single.activeSelf());
    ASSERT_EQ(console->execute("key Escape"), (Json{{"ok", true}}));
    EXPECT_FALSE(single.activeSelf());
    // Other keys are not the back key.
    single.setActive(true);
    ASSERT_EQ(console->execute("key R"), (Json{{"ok", true}}));
    EXPECT_TRUE(single.activeSelf());
}

TEST_F(RuntimeTest, TheFilmingCameraTakesOverOnIAndHandsBackOnceItsFlightReachesTheBuildScreen) {
    ASSERT_EQ(console->execute("scene GameScene"), (Json{{"ok", true}}));
    auto& film = *object("/Movie Camera").getComponent<Camera>();
    auto& main = *object("/Main Camera").getComponent<Camera>();
    auto& script = *object("/Movie Camera").getComponent<MovieCameraScript>();
    auto& panel = *object("/Main UI/ResourcePanel").getComponent<WidgetRect>();
    auto& overlay = *object("/Main UI/Build Overlay").getComponent<Animator>();
    // Taken before the filming camera moves the panel away, to compare with once it has handed
    // back.
    const ScreenRect panelRect = panel.screenRect();
    ASSERT_EQ(Camera::main(engine()), &main);

    ASSERT_EQ(console->execute("key I"), (Json{{"ok", true}}));
    EXPECT_TRUE(script.isEnabled);
    // Camera::main has to follow the switch, because the Main Camera's own component is disabled
    // while filming.
    EXPECT_EQ(Camera::main(engine()), &film);
    EXPECT_FALSE(main.enabled());
    EXPECT_FALSE(overlay.getBool("Buildmode"));
    EXPECT_EQ(panel.offsetMin, glm::vec2(-101, 101));
    EXPECT_EQ(panel.offsetMax, glm::vec2(-101, 101));
    ASSERT_EQ(console->execute("key I"), (Json{{"ok", true}}));
    EXPECT_TRUE(script.isEnabled) << "I does nothing more until R re-arms it";

    // R re-arms, O flies the filming path; its end is the build screen's position.
    ASSERT_EQ(console->execute("key R"), (Json{{"ok", true}}));
    ASSERT_EQ(console->execute("key O"), (Json{{"ok", true}}));
    engine().advance(20);
    EXPECT_EQ(object("/Movie Camera").transform().position(), script.battlepos);
    EXPECT_FALSE(script.isEnabled);
    EXPECT_TRUE(script.clickedOnce && script.clickedtwice);
    EXPECT_EQ(Camera::main(engine()), &main);
    EXPECT_FALSE(film.enabled());
    EXPECT_EQ(panel.screenRect(), panelRect) << "the panel is back where it was";
    engine().advance(1);
    EXPECT_FALSE(script.isEnabled) << "it hands back once";
}

TEST_F(RuntimeTest, KeysTypedIntoTheChatAreNotCameraKeys) {
    ASSERT_EQ(console->execute("scene GameScene"), (Json{{"ok", true}}));
    auto& script = *object("/Movie Camera").getComponent<MovieCameraScript>();
    auto& flight = *object("/Movie Camera").getComponent<Animator>();
    object("/Main UI/ChatPanel/ChatWindow").setActive(true);
    auto* input = object("/Main UI/ChatPanel/ChatWindow/MessageInput").getComponent<TextField>();
    ASSERT_NE(input, nullptr);
    runtime->pointer().setFocus(input);

    // Each of these keys would show in one of the checks below: the script's flag, the main
    // camera, or the flight's two move flags.
    for (const char* key : {"I", "O", "U"})
        ASSERT_EQ(console->execute(fmt::format("key {}", key)), (Json{{"ok", true}}));
    EXPECT_EQ(runtime->pointer().focusedField(), input) << "the field kept the keyboard";
    EXPECT_FALSE(script.isEnabled) << "an I in a chat line does not switch to the filming camera";
    EXPECT_EQ(Camera::main(engine()), object("/Main Camera").getComponent<Camera>());
    EXPECT_FALSE(flight.getBool("move"));
    EXPECT_FALSE(flight.getBool("move2"));

    // The same key now has to work, which proves that the focused field was what held it back
    // before.
    runtime->pointer().setFocus(nullptr);
    ASSERT_EQ(console->execute("key I"), (Json{{"ok", true}}));
    EXPECT_TRUE(script.isEnabled) << "with no field focused, I is the camera key again";
}

}  // namespace
}  // namespace kw
