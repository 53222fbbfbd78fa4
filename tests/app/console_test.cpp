// The headless console: commands, answers, errors and repeatable runs.
#include <gtest/gtest.h>

#include <fstream>

#include "app/console/console.h"
#include "platform/core/camera.h"
#include "platform/core/random.h"
#include "tests/console_game.h"

namespace kw {
namespace {

// Walks randomly each frame, so a run shows whether the seed decides what happens.
class Wanderer : public Component {
public:
    // The furthest the object can move sideways in one frame: at 2, each update shifts it by
    // something between -2 and 2.
    float speed = 1;
    // Pace() counts this up, and the tests read it as a clock for game time.
    int steps = 0;
    // The names given here are the ones console paths use, such as Wanderer.steps, so renaming one
    // breaks the commands in the tests below.
    static void describe(TypeBuilder<Wanderer>& t) {
        t.field("speed", &Wanderer::speed)
            .field("steps", &Wanderer::steps)
            .operation("Scale", &Wanderer::Scale)
            .routine("Pace", &Wanderer::Pace);
    }
    void update() override {
        // The draw comes from the engine's own generator, the one the seed command sets. Each
        // frame takes a draw, so the position depends on the number of frames run as well as on
        // the seed.
        float dx = engine().random().range(-1.0f, 1.0f) * speed;
        transform().setLocalPosition(transform().localPosition() + glm::vec3(dx, 0, 0));
    }
    // Changes the speed for good and returns the new value, so calls multiply: 2 and then 2 again
    // turn 1 into 4.
    float Scale(float by) { return speed *= by; }
    Routine Pace() {
        for (;;) {
            // Counting comes before the wait, so the first step falls at the start. After one
            // second the steps at 0, 0.5 and 1 make 3.
            ++steps;
            co_await waitSeconds(0.5);
        }
    }
};

// The console's own small content, with a component class of the test's.
class ConsoleTest : public test::ConsoleGameTest {
protected:
    // The options are set in the constructor because GoogleTest runs it before SetUp(). The extra
    // type lets the test's content name a Wanderer like a built-in component.
    ConsoleTest() {
        runtimeOptions.contentDir = std::filesystem::path(KW_APP_FIXTURES) / "content";
        runtimeOptions.extraTypes = [](TypeRegistry& t) { t.add<Wanderer>("Wanderer"); };
    }

    // Runs a line that must be refused and returns the reason. An answer without an error fails
    // the test and gives an empty text, so a search in it fails as well.
    std::string errorOf(const std::string& line) {
        Json a = run(line);
        EXPECT_TRUE(a.contains("error")) << line << " -> " << a.dump();
        return a.value("error", "");
    }
};

// The answer to a command that succeeded and has no value to give.
const Json kOk = {{"ok", true}};

TEST_F(ConsoleTest, ReadsWritesAndCallsByPath) {
    EXPECT_EQ(run("scene First"), kOk);
    EXPECT_EQ(run("get /Main Camera.Camera.fieldOfView"), (Json{{"value", 50}}));
    // The path has no leading slash here and still reaches the camera that /Main Camera named
    // above.
    EXPECT_EQ(run("set Main Camera.Camera.fieldOfView 70.5"), kOk);
    EXPECT_EQ(run("get Main Camera.Camera.fieldOfView"), (Json{{"value", 70.5}}));
    EXPECT_EQ(run("call /Field/Walker.Wanderer.Scale [3]"), (Json{{"value", 3}}));
    EXPECT_EQ(run("get /Field/Walker.GameObject.tag"), (Json{{"value", "Minion"}}));
    // The search by tag below expects the Sleeper in its list, so it is made active first.
    EXPECT_EQ(run("set /Field/Sleeper.GameObject.active true"), kOk);
    EXPECT_EQ(run("find-tag Minion"), (Json{{"value", {"/Field/Walker", "/Field/Sleeper"}}}));
    EXPECT_EQ(run("set Crate.Transform.position [1, 2, 3]"), kOk);
    EXPECT_EQ(run("get Crate.Transform.position"), (Json{{"value", {1, 2, 3}}}));
    EXPECT_EQ(run("get /Crate.GameObject.name"), (Json{{"value", "Crate"}}))
        << "copies of a template keep its name";

    EXPECT_EQ(run("call /Field/Walker.Wanderer.Pace"), kOk) << "routines start by name";
    // Pace counts once at its start and then every half second, so one second of game time brings
    // the steps to 3.
    EXPECT_EQ(run("advance 1"), kOk);
    EXPECT_EQ(run("get /Field/Walker.Wanderer.steps"), (Json{{"value", 3}}));
    // The window's frames: one step each outside a faster fight, so game time follows.
    EXPECT_EQ(run("advance-real 0.5"), (Json{{"value", 0.5}}));

    Json dump = run("dump /Field");
    ASSERT_TRUE(dump.contains("value"));
    EXPECT_EQ(dump["value"]["children"].size(), 2u);
    EXPECT_EQ(dump["value"]["children"][0]["components"][0]["type"], "Wanderer");
}

TEST_F(ConsoleTest, BadCommandsAnswerWithAnErrorAndTheConsoleGoesOn) {
    run("scene First");
    // Each expected text is a fragment that must appear somewhere in the error, so the wording
    // around it is free to change.
    const std::pair<const char*, const char*> cases[] = {
        {"fly away", "unknown command 'fly'"},
        {"get /Nowhere.Camera.fieldOfView", "no object '/Nowhere'"},
        {"get /Main Camera.Camera.zoom", "Camera has no field 'zoom'"},
        {"get /Main Camera.Light.range", "/Main Camera has no component Light"},
        {"get fieldOfView", "expected PATH.Component.name"},
        {"set /Main Camera.Camera.fieldOfView \"wide\"", "expected a number"},
        {"set /Main Camera.Camera.fieldOfView", "followed by a JSON value"},
        {"call /Field/Walker.Wanderer.Scale [1, 2]", "expected 1 argument(s)"},
        {"call /Field/Walker.Wanderer.Fly", "Wanderer has no operation 'Fly'"},
        {"step many", "FRAMES must be a whole number"},
        {"scene Nowhere", "no scene named 'Nowhere'"},
        {"scene 9", "no scene with index 9"},
        {"swipe sideways", "expected up, down, left or right"},
        {"pref set Music [1]", "must be an integer, a number or a string"},
        {"advance -1", "must not be negative"},
        // Beyond a day the frame count would not fit an int.
        {"advance 1e12", "SECONDS must be at most 86400"},
        {"advance-real soon", "SECONDS must be a number"},
        {"advance-real -0.5", "must not be negative"},
        {"advance-real 1e12", "SECONDS must be at most 86400"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_NE(errorOf(line).find(expected), std::string::npos) << line;
    // Two of the refused commands aimed at this field, one with a text and one with no value, so
    // 50 shows that neither wrote anything.
    EXPECT_EQ(run("get /Main Camera.Camera.fieldOfView"), (Json{{"value", 50}}))
        << "nothing was changed by the refused commands";
    // Lines with nothing to do answer null, which is neither a success nor an error.
    EXPECT_TRUE(run("# a comment").is_null());
    EXPECT_TRUE(run("   ").is_null());
}

TEST_F(ConsoleTest, ScenesLoadByIndexAndPersistNothingElse) {
    EXPECT_EQ(run("scene 1"), kOk);
    EXPECT_EQ(run("get Elsewhere.GameObject.name"), (Json{{"value", "Elsewhere"}}));
    // The Main Camera belongs to the scene First, so it must not be found while this other scene
    // is the open one.
    EXPECT_NE(errorOf("get /Main Camera.Camera.depth").find("no object"), std::string::npos);
}

TEST_F(ConsoleTest, PreferencesKeepTheirTypesAndSurviveARestart) {
    // A preference that was not set reads as null and is not an error.
    EXPECT_EQ(run("pref get Music"), (Json{{"value", nullptr}}));
    EXPECT_EQ(run("pref set Music 1"), kOk);
    EXPECT_EQ(run("pref set NormalTimer 12.25"), kOk);
    EXPECT_EQ(run("pref set AccountName \"Ada Lovelace\""), kOk);
    // Starting the game again means the values below have to come from the saved store, not from
    // the memory of the first run. An integer, a fraction and a text with a space each have to
    // survive it.
    startGame();
    EXPECT_EQ(run("pref get Music"), (Json{{"value", 1}}));
    EXPECT_EQ(run("pref get NormalTimer"), (Json{{"value", 12.25}}));
    EXPECT_EQ(run("pref get AccountName"), (Json{{"value", "Ada Lovelace"}}));
}

TEST_F(ConsoleTest, TheSameSeedAndCommandsGiveTheSameLines) {
    // The walker's position is read twice, after the steps and after the tap and the further half
    // second, so a difference at either point shows up in the answers.
    const std::vector<std::string> script = {"seed 42",
                                             "scene First",
                                             "step 30",
                                             "get /Field/Walker.Transform.position",
                                             "tap 960 540",
                                             "advance 0.5",
                                             "get /Field/Walker.Transform.position"};
    auto runScript = [&](const char* seed) {
        // Each run starts from a new game, so neither the walker's place nor the state of the
        // generator carries over.
        startGame();
        std::vector<std::string> out;
        for (std::string line : script) {
            // The loop works on a copy of each line, so the seed is swapped for this run while the
            // script itself stays the same for the next one.
            if (line.rfind("seed", 0) == 0)
                line = std::string("seed ") + seed;
            out.push_back(run(line).dump());
        }
        return out;
    };
    std::vector<std::string> first = runScript("42");
    EXPECT_EQ(first, runScript("42"));
    EXPECT_NE(first, runScript("43")) << "the seed decides the random walk";
}

TEST_F(ConsoleTest, WaitRunsFramesUntilAFieldReadsTheValue) {
    run("scene First");
    EXPECT_EQ(run("call /Field/Walker.Wanderer.Pace"), kOk);
    // Waits for the value 3 for at most 5 seconds and answers with the game time it took. The
    // steps fall at 0, 0.5 and 1 second, so the answer is 1, give or take a frame.
    Json waited = run("wait /Field/Walker.Wanderer.steps 3 5");
    ASSERT_TRUE(waited.contains("value")) << waited.dump();
    EXPECT_NEAR(waited["value"].get<double>(), 1.0, 1.0 / 60 + 1e-9)
        << "the routine counts a step every half second from its start";
    EXPECT_EQ(run("get /Field/Walker.Wanderer.steps"), (Json{{"value", 3}}))
        << "the wait stops at the frame the value is reached";
    EXPECT_EQ(run("wait /Field/Walker.Wanderer.steps 3 5"), (Json{{"value", 0}}))
        << "a value already there needs no frame";
    // The value is compared before a frame is run, so even a limit of 0 seconds succeeds when it
    // is already there.
    EXPECT_EQ(run("wait Crate.GameObject.name \"Crate\" 0"), (Json{{"value", 0}}));

    // The two seconds add four steps to the 3 already counted, which makes the 7 named in the
    // error.
    EXPECT_NE(errorOf("wait /Field/Walker.Wanderer.steps 100 2").find("is still 7 after 2 s"),
              std::string::npos)
        << "an unmet wait runs exactly its limit";
    EXPECT_EQ(run("get /Field/Walker.Wanderer.steps"), (Json{{"value", 7}}));

    // The limit is a day in seconds and not merely what fits an int: at 60 frames a second,
    // 35791394 seconds make 2147483640 frames, which would just fit and still run for ages.
    const std::pair<const char*, const char*> cases[] = {
        {"wait", "expected PATH.Component.field JSON SECONDS"},
        {"wait /Field/Walker.Wanderer.steps 3", "followed by a JSON value"},
        {"wait /Field/Walker.Wanderer.steps 3 soon", "SECONDS must be a number"},
        {"wait /Field/Walker.Wanderer.steps 3 -1", "must not be negative"},
        // Frame counts beyond an int: one ran at once, the other about 2^31 frames.
        {"wait /Field/Walker.Wanderer.steps 3 1e12", "SECONDS must be at most 86400"},
        {"wait /Field/Walker.Wanderer.steps 3 35791394", "SECONDS must be at most 86400"},
        {"wait /Field/Walker.Wanderer.pace 3 1", "Wanderer has no field 'pace'"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_NE(errorOf(line).find(expected), std::string::npos) << line;
    EXPECT_EQ(run("get /Field/Walker.Wanderer.steps"), (Json{{"value", 7}}))
        << "a refused wait runs no frame";

    // An object that is not there (yet) is waited for, as for the next scene to open, and
    // named when it never comes.
    EXPECT_NE(errorOf("wait /Nowhere.Wanderer.steps 3 1").find("no object '/Nowhere' after 1 s"),
              std::string::npos);
    // The failed wait ran its full second, and Pace counted two more steps on top of 7.
    EXPECT_EQ(run("get /Field/Walker.Wanderer.steps"), (Json{{"value", 9}}))
        << "the second's frames ran";
}

TEST_F(ConsoleTest, TapsReachButtonsThroughThePointerRouting) {
    run("scene First");
    // The button doubles the walker's speed. It is pressed once by its path and once by its point
    // on the screen, so 1 becomes 2 and then 4.
    EXPECT_EQ(run("tap-object /Main UI/Faster"), kOk);
    EXPECT_EQ(run("get /Field/Walker.Wanderer.speed"), (Json{{"value", 2}}));
    EXPECT_EQ(run("tap 200 140"), kOk);
    EXPECT_EQ(run("get /Field/Walker.Wanderer.speed"), (Json{{"value", 4}}));
    // A tap that hits nothing is still a command that succeeded; the unchanged speed below shows
    // that it missed.
    EXPECT_EQ(run("tap 400 140"), kOk) << "beside the button";
    // The drag begins on the button and is let go far to its right, so it must not count as a
    // press.
    EXPECT_EQ(run("drag 150 140 600 140"), kOk) << "a drag is no tap";
    EXPECT_EQ(run("get /Field/Walker.Wanderer.speed"), (Json{{"value", 4}}));
}

TEST_F(ConsoleTest, TapObjectAimsWhereTheCameraShowsTheObject) {
    run("scene First");
    EXPECT_EQ(run("tap-object Crate"), kOk);
    Camera* camera = Camera::main(runtime->engine());
    ASSERT_NE(camera, nullptr);
    // The point is the place where the Crate stands in the content. Projecting it through the main
    // camera gives an answer independent of the command, to compare with where the pointer was
    // left.
    glm::vec3 expected = camera->worldToScreenPoint({3, 0, 4});
    glm::vec2 tapped = runtime->engine().input().pointerPosition();
    EXPECT_NEAR(tapped.x, expected.x, 1e-3);
    EXPECT_NEAR(tapped.y, expected.y, 1e-3);

    // A point behind the camera can still project to believable screen coordinates, so the command
    // has to refuse it and not press there.
    run("set Crate.Transform.position [0, 10, -40]");
    EXPECT_NE(errorOf("tap-object Crate").find("is not on the screen"), std::string::npos)
        << "an object behind the camera cannot be tapped";
}

TEST_F(ConsoleTest, WhereAnswersThePointATapWouldPressAndRunsNoFrame) {
    run("scene First");
    // The walker moves at random in every frame, so finding it in exactly the same place shows
    // that no frame was run.
    const Json before = run("get /Field/Walker.Transform.position");
    // This is the same point that the tap test above presses by its coordinates.
    EXPECT_EQ(run("where /Main UI/Faster"), (Json{{"value", {200, 140}}}))
        << "the centre of the widget's rectangle, in canvas points from the bottom left";
    EXPECT_EQ(run("get /Field/Walker.Transform.position"), before)
        << "no frame ran, so the walker did not move";
    // The point is asked for before the tap, then compared with where the tap left the pointer, so
    // both commands have to agree on the aim.
    const Json point = run("where Crate");
    ASSERT_TRUE(point.contains("value")) << point.dump();
    run("tap-object Crate");
    const glm::vec2 tapped = runtime->engine().input().pointerPosition();
    EXPECT_NEAR(point["value"][0].get<double>(), tapped.x, 0.01) << "where tap-object presses";
    EXPECT_NEAR(point["value"][1].get<double>(), tapped.y, 0.01);

    run("set Crate.Transform.position [0, 10, -40]");
    EXPECT_NE(errorOf("where Crate").find("is not on the screen"), std::string::npos);
    EXPECT_NE(errorOf("where").find("expected a PATH"), std::string::npos);
    EXPECT_NE(errorOf("where /Nowhere").find("no object '/Nowhere'"), std::string::npos);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// The game's own content and the demo that scripts/run plays.
using ConsoleContentTest = test::ConsoleGameTest;

// Uses the base fixture without ConsoleTest's constructor, so neither the small test content nor
// the Wanderer is set up.
TEST_F(ConsoleContentTest, TheDemoScriptRunsOnTheGamesContentWithoutErrors) {
    std::ifstream script(std::filesystem::path(KW_SOURCE_DIR) / "scripts" / "demo.console");
    ASSERT_TRUE(script) << "scripts/demo.console";
    std::string line;
    int answers = 0;
    // Reading ends at the script's quit or at the end of the file. The check after the loop tells
    // the two apart, so a demo without a quit fails.
    while (std::getline(script, line) && !console->quitRequested()) {
        Json answer = run(line);
        // Comments and blank lines answer null and are left out of the count.
        if (answer.is_null())
            continue;
        ++answers;
        EXPECT_FALSE(answer.contains("error")) << line << " -> " << answer.dump();
    }
    EXPECT_TRUE(console->quitRequested());
    // Guards against a script that does next to nothing and would pass for lack of errors.
    EXPECT_GT(answers, 5);
    // The scene is still loaded after quit, so the place where the demo ended can be checked.
    EXPECT_EQ(engine().activeScene().name(), "GameScene");
}

}  // namespace
}  // namespace kw
