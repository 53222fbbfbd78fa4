// The Animator on scene objects: a four-screen camera, a message fade with restart, a panel
// shown and hidden by a bool, clocks, and the console operations.
#include <gtest/gtest.h>

#include <map>

#include "anim_fixtures.h"
#include "platform/core/transform.h"

namespace kw::test {
namespace {

// Screen positions with fractions that a sloppy last step would miss.
const glm::vec3 kBuild{113.0f, 90.0f, 155.0f};
// The tests compare these with ==, so the fractions matter: a tween that stops a rounding error
// short of its target fails here.
const glm::vec3 kWorker{-41.3f, 90.0f, 155.7f};
const glm::vec3 kKing{113.0f, 61.25f, 287.9f};
const glm::vec3 kMultiplayer{260.1f, 90.0f, 155.3f};

// Builds the controller with the four screens around Build: King, Worker and Multiplayer are
// reached from Build and lead back to it, so there is no direct way between two outer screens. The
// same swipe means different things by state, as SwipeRight goes from Worker to Build but from
// Build to Multiplayer.
Json cameraGraph() {
    Json g = Json::parse(R"({
        "parameters": {"WaveCompleted": "bool", "BuildPhaseStarted": "trigger",
                       "SwipeUp": "trigger", "SwipeDown": "trigger",
                       "SwipeLeft": "trigger", "SwipeRight": "trigger"},
        "default": "Build",
        "states": [
            {"name": "Build", "duration": 1},
            {"name": "Worker", "duration": 1},
            {"name": "King", "duration": 1},
            {"name": "Multiplayer", "duration": 1}],
        "transitions": [
            {"from": "Build", "to": "King", "when": [{"trigger": "SwipeUp"}]},
            {"from": "King", "to": "Build", "when": [{"trigger": "SwipeDown"}]},
            {"from": "Build", "to": "Worker", "when": [{"trigger": "SwipeLeft"}]},
            {"from": "Worker", "to": "Build", "when": [{"trigger": "SwipeRight"}]},
            {"from": "Build", "to": "Multiplayer", "when": [{"trigger": "SwipeRight"}]},
            {"from": "Multiplayer", "to": "Build", "when": [{"trigger": "SwipeLeft"}]},
            {"from": "*", "to": "Build", "when": [{"trigger": "BuildPhaseStarted"}]}]})");
    // The number is the index in the "states" array above, so the two lists have to be kept in
    // step.
    const std::pair<int, glm::vec3> screens[] = {
        {0, kBuild}, {1, kWorker}, {2, kKing}, {3, kMultiplayer}};
    for (const auto& [i, p] : screens) {
        Json& s = g["states"][static_cast<size_t>(i)];
        // The targets come from the same constants the tests compare with, not from a second copy
        // typed into the JSON that could drift.
        s["to"] = {{"position", {p.x, p.y, p.z}}, {"rotation", {50, 180, 0}}};
    }
    return g;
}

// Holds a camera that has already come to rest on the build screen when a test starts. The engine
// owns the objects; `camera` and `animator` merely point into it. Frames are 1/60 s, so step(30)
// is half of a one-second move, and the tests advance a little longer than a move lasts before
// they expect its end value.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAnimTestTypes(engine.types());
        GameObject& rig = engine.createObject("CameraRig");
        // The rig is never moved, so the camera's world position and local position agree, and the
        // tests may compare either with a screen.
        camera = &engine.createObject("Main Camera", &rig);
        // Starts away from the build screen, so that arriving there proves the default state's
        // tween ran.
        camera->transform().setLocalPosition({0, 0, 0});
        animator = &addAnimator(*camera, cameraGraph());
        engine.step(61);  // the default state brings the camera onto the build screen
    }
    // What the transition handler does for a swipe: clear the four swipes, set one.
    void swipe(const char* trigger) {
        // BuildPhaseStarted is not in the list: a pending build phase trigger outlives a swipe.
        for (const char* t : {"SwipeUp", "SwipeDown", "SwipeLeft", "SwipeRight"})
            animator->resetTrigger(t);
        animator->setTrigger(trigger);
    }
    glm::vec3 position() const { return camera->transform().position(); }

    Engine engine;
    GameObject* camera = nullptr;
    Animator* animator = nullptr;
};

TEST_F(CameraTest, EverySwipeEndsExactlyOnTheScreenItLeadsTo) {
    ASSERT_EQ(animator->currentStateName(), "Build");
    ASSERT_EQ(position(), kBuild);

    struct Move {
        const char* trigger;
        const char* screen;
        glm::vec3 position;
    };
    // Gets the angles from the controller through the transform's own setter and is not animated,
    // so its quaternion is the value the camera's rotation has to match.
    GameObject& reference = engine.createObject("Reference");
    reference.transform().setLocalEulerAngles({50, 180, 0});
    // The rows form a chain: each one starts on the screen where the row before ended, so they
    // cannot be reordered freely.
    const Move moves[] = {
        {"SwipeUp", "King", kKing},
        {"SwipeDown", "Build", kBuild},
        {"SwipeLeft", "Worker", kWorker},
        {"SwipeRight", "Build", kBuild},
        {"SwipeRight", "Multiplayer", kMultiplayer},
        {"SwipeLeft", "Build", kBuild},
    };
    for (const Move& m : moves) {
        glm::vec3 before = position();
        swipe(m.trigger);
        // Half of the one-second move. The two checks below then find the camera away from both
        // ends, which rules out a jump at the start as well as a move that never began.
        engine.step(30);
        EXPECT_EQ(animator->currentStateName(), m.screen);
        EXPECT_FALSE(animator->isTriggerSet(m.trigger)) << "taking the move consumes it";
        EXPECT_FALSE(approximately(position(), m.position)) << "half-way after 0.5 s";
        EXPECT_FALSE(approximately(position(), before));
        // The move has 0.5 s left, and the extra 0.1 s checks that the camera rests on the target
        // and does not run past it.
        engine.advance(0.6);
        // The match flow compares with this equality: the move must end on the value.
        EXPECT_TRUE(approximately(position(), m.position)) << m.screen;
        // Stricter than the approximate test above: the last step has to write the target itself,
        // not a blend that comes close to it.
        EXPECT_EQ(camera->transform().localPosition(), m.position) << m.screen;
        // Bit for bit the rotation that setting the same angles directly gives.
        EXPECT_EQ(camera->transform().localRotation(), reference.transform().localRotation());
    }
}

TEST_F(CameraTest, AStaleSwipeFiresLaterUnlessTheTriggersAreReset) {
    // SwipeDown means nothing on the build screen, so it stays set...
    animator->setTrigger("SwipeDown");
    // Ten frames show that waiting does not wear a trigger off; it stays set until a transition
    // takes it or it is reset.
    engine.step(10);
    EXPECT_EQ(animator->currentStateName(), "Build");
    EXPECT_TRUE(animator->isTriggerSet("SwipeDown"));

    // ...and without a reset it takes the camera straight back from the king screen.
    animator->setTrigger("SwipeUp");
    // Two steps leave room for both moves, Build to King by SwipeUp and King to Build by the older
    // trigger. Both happen long before the one-second tween ends, as a transition without an exit
    // time does not wait for it.
    engine.step(2);
    EXPECT_EQ(animator->currentStateName(), "Build") << "King, then the stale SwipeDown";

    // With the reset that each swipe does first, the camera stays on the king screen.
    animator->setTrigger("SwipeDown");
    // 61 frames finish the one-second way back to Build, where SwipeDown again matches no
    // transition and so is still set when swipe() clears it.
    engine.step(61);
    swipe("SwipeUp");
    engine.advance(1.5);
    EXPECT_EQ(animator->currentStateName(), "King");
    EXPECT_EQ(position(), kKing);

    // A reset trigger does not fire.
    animator->setTrigger("SwipeDown");
    animator->resetTrigger("SwipeDown");
    engine.advance(1.5);
    EXPECT_EQ(animator->currentStateName(), "King");
    EXPECT_EQ(position(), kKing);
}

// The "*" transition has no "self" flag, so with Build as the current state it uses up its trigger
// without entering the state again.
TEST_F(CameraTest, TheBuildPhaseTriggerReturnsFromAnyScreenAndIsSpentWhenAlreadyThere) {
    // Already on the build screen: consumed, the camera does not move or restart its state.
    double timeInState = animator->stateTime();
    animator->setTrigger("BuildPhaseStarted");
    engine.step();
    EXPECT_FALSE(animator->isTriggerSet("BuildPhaseStarted"));
    // More than a second has passed in the state by now, so entering it again would drop the time
    // to almost nothing and fail this.
    EXPECT_GT(animator->stateTime(), timeInState);
    // A later swipe is not pulled back by it.
    swipe("SwipeRight");
    // Were the trigger still set, the "*" transition would have taken the camera from Multiplayer
    // back to Build within this time.
    engine.advance(1.5);
    EXPECT_EQ(animator->currentStateName(), "Multiplayer");

    animator->setTrigger("BuildPhaseStarted");
    engine.advance(1.5);
    EXPECT_EQ(animator->currentStateName(), "Build");
    EXPECT_EQ(position(), kBuild);
}

TEST_F(CameraTest, ASwipeDuringAMoveTurnsFromWhereTheCameraIsAndStillLandsExactly) {
    swipe("SwipeUp");
    // A third of the way in time, so the camera is clearly between the two screens when it turns.
    engine.step(20);
    glm::vec3 midway = position();
    swipe("SwipeDown");
    engine.step();
    EXPECT_EQ(animator->currentStateName(), "Build");
    // The new tween has to start from the present position. The screens are over 130 units apart,
    // so starting from the king screen instead would show as a large step.
    EXPECT_LT(glm::distance(position(), midway), 0.5f) << "no jump at the turn";
    // A turned move takes the full duration of the state it enters, one second here, however short
    // the way back is.
    engine.advance(1.1);
    EXPECT_EQ(position(), kBuild);
}

TEST_F(CameraTest, ACopyRunsItsOwnGraphFromTheDefaultState) {
    swipe("SwipeUp");
    engine.advance(1.5);
    // Copied while the original rests in King, so that a copy which took over the running state
    // would be noticed.
    GameObject& copy = engine.instantiate(*camera);
    Animator* other = copy.getComponent<Animator>();
    ASSERT_NE(other, nullptr);
    // Compares pointers: the graph is shared, while the current state, its time and the triggers
    // belong to each Animator.
    EXPECT_EQ(other->graph(), animator->graph()) << "one graph, shared";
    EXPECT_EQ(other->currentStateName(), "Build");
    other->setTrigger("SwipeLeft");
    engine.advance(1.5);
    EXPECT_EQ(other->currentStateName(), "Worker");
    EXPECT_EQ(animator->currentStateName(), "King");
}

// The message line: fade in, hold, fade out, then idle; every message restarts it.
Json messageGraph() {
    // No "default" is given, so the first state is where it starts. An exitTime of 1 means one
    // full duration. Hold has no tracks and leaves alpha as it finds it, and Idle has no way out,
    // so the sequence runs once. FadeIn is the one state with a "from", which makes a restart
    // begin at 0 whatever alpha was.
    return Json::parse(R"({
        "states": [
            {"name": "FadeIn", "duration": 0.25, "ease": "linear",
             "from": {"TestPanel.alpha": 0}, "to": {"TestPanel.alpha": 1}},
            {"name": "Hold", "duration": 1.5},
            {"name": "FadeOut", "duration": 0.5, "to": {"TestPanel.alpha": 0}},
            {"name": "Idle"}],
        "transitions": [
            {"from": "FadeIn", "to": "Hold", "exitTime": 1},
            {"from": "Hold", "to": "FadeOut", "exitTime": 1},
            {"from": "FadeOut", "to": "Idle", "exitTime": 1}]})");
}

// Records the message line frame by frame. SetUp takes no step, so a test first sees what entering
// the default state did by itself.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAnimTestTypes(engine.types());
        GameObject& o = engine.createObject("MainText");
        panel = &o.addComponent<TestPanel>();
        animator = &addAnimator(o, messageGraph());
    }
    struct Sample {
        std::string state;
        float alpha;
        // Compares alpha exactly, so two traces are equal only if they agree in every frame to the
        // last bit.
        bool operator==(const Sample&) const = default;
    };
    std::vector<Sample> run(int frames) {
        std::vector<Sample> out;
        for (int i = 0; i < frames; ++i) {
            // The sample is taken after the step: the first entry shows the state after one frame,
            // not the start value.
            engine.step();
            out.push_back({animator->currentStateName(), panel->alpha});
        }
        return out;
    }
    Engine engine;
    TestPanel* panel = nullptr;
    Animator* animator = nullptr;
};

TEST_F(MessageTest, FadesInHoldsFadesOutAndRestsExactlyAtTheEnds) {
    EXPECT_EQ(animator->currentStateName(), "FadeIn");
    EXPECT_EQ(panel->alpha, 0) << "the start value is set on entry";
    // The sequence takes 2.25 s, about 135 frames, so 200 leave some 65 frames of Idle to look at.
    std::vector<Sample> trace = run(200);

    std::vector<std::string> order;
    std::map<std::string, int> frames;
    for (const Sample& s : trace) {
        // Collapses runs of the same state into one entry, so a state that came back later would
        // appear twice and fail the comparison.
        if (order.empty() || order.back() != s.state)
            order.push_back(s.state);
        frames[s.state] += 1;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"FadeIn", "Hold", "FadeOut", "Idle"}));
    // Durations at 60 frames a second: 0.25 s is 15 frames, 1.5 s is 90 and 0.5 s is 30. One frame
    // of slack allows for the frame in which a state changes hands.
    EXPECT_NEAR(frames["FadeIn"], 15, 1);
    EXPECT_NEAR(frames["Hold"], 90, 1);
    EXPECT_NEAR(frames["FadeOut"], 30, 1);
    for (size_t i = 1; i < trace.size(); ++i) {
        if (trace[i].state == "FadeIn") {
            EXPECT_GT(trace[i].alpha, trace[i - 1].alpha);
        }
    }
    for (const Sample& s : trace) {
        if (s.state == "Hold") {
            // Hold does not write alpha, so FadeIn has to leave exactly 1 behind even when the
            // frame that ends it overshoots its duration.
            EXPECT_EQ(s.alpha, 1.0f);
        }
        if (s.state == "Idle") {
            EXPECT_EQ(s.alpha, 0.0f);
        }
    }
}

TEST_F(MessageTest, ARestartMidWayStartsTheWholeSequenceOver) {
    std::vector<Sample> first = run(200);
    animator->restart();
    // The first run ended in Idle with alpha 0, and the Animator must carry nothing over from it,
    // not even a fraction of a frame.
    std::vector<Sample> fromStart = run(200);
    EXPECT_EQ(fromStart, first) << "a restart from rest replays the sequence";

    // The states end at about frames 15, 105 and 135, so each cut falls well inside its state.
    for (int cut : {5, 60, 120}) {  // during the fade-in, the hold, the fade-out
        animator->restart();
        run(cut);
        animator->restart();
        // Checked without a step in between: restart() enters the default state and writes its
        // start values at once.
        EXPECT_EQ(animator->currentStateName(), "FadeIn") << cut;
        EXPECT_EQ(animator->normalizedTime(), 0.0f);
        EXPECT_EQ(panel->alpha, 0.0f) << "starts from its first value, not where it was";
        EXPECT_EQ(run(200), first) << "cut at frame " << cut;
    }
}

// A panel shown and hidden by a bool, sliding its corner offsets, fading its alpha, and
// turning its content off once hidden.
Json panelGraph() {
    // Neither state has a "from", so a change of mind tweens from the present values. A condition
    // without "equals" waits for true. The part before the colon in "Content:active" names a
    // child, so the tests give the object a child called Content before adding the Animator.
    return Json::parse(R"({
        "parameters": {"Buildmode": "bool"},
        "default": "Hidden",
        "states": [
            {"name": "Hidden", "duration": 0.3,
             "to": {"TestPanel.offsetMin": [0, -300], "TestPanel.alpha": 0,
                    "Content:active": false}},
            {"name": "Shown", "duration": 0.3,
             "to": {"TestPanel.offsetMin": [0, 0], "TestPanel.alpha": 1,
                    "Content:active": true}}],
        "transitions": [
            {"from": "Hidden", "to": "Shown", "when": [{"bool": "Buildmode"}]},
            {"from": "Shown", "to": "Hidden", "when": [{"bool": "Buildmode", "equals": false}]}]
    })");
}

TEST(PanelTest, ABoolShowsAndHidesThePanelThroughItsRegisteredFields) {
    Engine engine;
    registerAnimTestTypes(engine.types());
    GameObject& o = engine.createObject("Build Overlay");
    GameObject& content = engine.createObject("Content", &o);
    TestPanel& panel = o.addComponent<TestPanel>();
    Animator& a = addAnimator(o, panelGraph());

    // Ten frames are about 0.17 s of the 0.3 s that Hidden takes. The panel starts with alpha 1,
    // so the default state visibly fades it out first.
    engine.step(10);
    EXPECT_TRUE(content.activeSelf()) << "turned off only once hidden";
    EXPECT_GT(panel.alpha, 0.0f);
    engine.advance(0.3);
    EXPECT_EQ(panel.offsetMin, glm::vec2(0, -300));
    EXPECT_EQ(panel.alpha, 0.0f);
    EXPECT_FALSE(content.activeSelf());

    a.setBool("Buildmode", true);
    engine.step();
    EXPECT_EQ(a.currentStateName(), "Shown");
    EXPECT_TRUE(content.activeSelf()) << "turned on as the panel starts to show";
    engine.advance(0.3);
    EXPECT_EQ(panel.offsetMin, glm::vec2(0, 0));
    EXPECT_EQ(panel.alpha, 1.0f);

    // Hidden again half-way through showing: back from where it was, ending exactly.
    a.setBool("Buildmode", false);
    // Longer than the 0.3 s of Hidden, so the panel is fully hidden before it is shown again.
    engine.advance(0.4);
    a.setBool("Buildmode", true);
    // Half of the 0.3 s of Shown, which leaves the offset strictly between its two ends.
    engine.advance(0.15);
    float partway = panel.offsetMin.y;
    EXPECT_LT(partway, 0.0f);
    EXPECT_GT(partway, -300.0f);
    a.setBool("Buildmode", false);
    engine.step();
    // One frame may move the offset a little. The whole way is 300 units, so a tween that started
    // from either end would normally miss this margin.
    EXPECT_NEAR(panel.offsetMin.y, partway, 10.0f);
    engine.advance(0.3);
    EXPECT_EQ(panel.offsetMin, glm::vec2(0, -300));
    EXPECT_FALSE(a.getBool("Buildmode"));
}

TEST(AnimatorClockTest, APausedGameStopsGameTimeAnimatorsButNotRealTimeOnes) {
    Engine engine;
    registerAnimTestTypes(engine.types());
    GameObject& game = engine.createObject("Game");
    GameObject& menu = engine.createObject("Menu");
    engine.createObject("Content", &game);
    engine.createObject("Content", &menu);
    TestPanel& gamePanel = game.addComponent<TestPanel>();
    TestPanel& menuPanel = menu.addComponent<TestPanel>();
    Animator& inGame = addAnimator(game, panelGraph());
    Animator& inMenu = addAnimator(menu, panelGraph());
    // Set before the first step, so the menu has run on real time from its first frame on.
    inMenu.useRealTime = true;

    engine.clock().timeScale = 0;
    // Half a second of real time, enough for the 0.3 s of Hidden in the menu, while the game's
    // Animator sees 30 frames of zero length.
    engine.step(30);
    EXPECT_EQ(gamePanel.alpha, 1.0f) << "no game time has passed";
    EXPECT_EQ(inGame.stateTime(), 0.0);
    EXPECT_EQ(menuPanel.alpha, 0.0f);
    EXPECT_EQ(menuPanel.offsetMin, glm::vec2(0, -300));

    // At half speed a frame adds 1/120 s, and 36 of them make 0.3 s. Stopping at 35 and then
    // taking one more pins the end to that very frame, so rounding in the summed time must not
    // delay it.
    engine.clock().timeScale = 0.5f;
    engine.step(35);
    EXPECT_GT(gamePanel.alpha, 0.0f) << "half speed: 0.3 s of game time takes 36 frames";
    engine.step(1);
    EXPECT_EQ(gamePanel.alpha, 0.0f);
}

TEST(AnimatorConsoleTest, OperationsAreReachableByName) {
    Engine engine;
    registerAnimTestTypes(engine.types());
    GameObject& o = engine.createObject("Panel");
    engine.createObject("Content", &o);
    o.addComponent<TestPanel>();
    Animator& a = addAnimator(o, panelGraph());
    const ComponentType* type = engine.typeOf(a);
    ASSERT_NE(type, nullptr);
    NoRefs none;
    // A missing operation is reported and gives an empty Json, so the remaining calls are still
    // tried and no null pointer is followed.
    auto call = [&](const char* op, Json args) {
        const OperationInfo* info = type->operation(op);
        EXPECT_NE(info, nullptr) << op;
        return info ? info->call(a, args, none) : Json();
    };
    EXPECT_EQ(call("GetBool", Json::array({"Buildmode"})), false);
    call("SetBool", Json::array({"Buildmode", true}));
    // The parameter changes at once, whereas the state follows in the next step.
    EXPECT_EQ(call("GetBool", Json::array({"Buildmode"})), true);
    engine.step();
    EXPECT_EQ(call("GetState", Json::array()), "Shown");
    // Reading a parameter the controller does not have gives 0 and does not throw.
    EXPECT_EQ(call("GetInteger", Json::array({"Nope"})), 0);
    EXPECT_THROW(call("SetBool", Json::array({"Buildmode"})), FieldError) << "one argument short";
    // A number is not converted to a bool, so a mistyped console argument is refused and not taken
    // as true.
    EXPECT_THROW(call("SetBool", Json::array({"Buildmode", 3})), FieldError);
    call("Restart", Json::array());
    // Read before another step, so no transition has been tested since the restart.
    EXPECT_EQ(a.currentStateName(), "Hidden");
    for (const char* op : {"SetInteger", "SetFloat", "SetTrigger", "ResetTrigger"})
        EXPECT_NE(type->operation(op), nullptr) << op;
    // An inline controller is shown as its document; one given by file name would be shown as that
    // name.
    EXPECT_TRUE(type->dump(a)["controller"].is_object());
}

}  // namespace
}  // namespace kw::test
