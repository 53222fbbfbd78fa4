// Animators in content: controllers written inline in scenes and templates, or named files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "anim_fixtures.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Checks how Animator controllers get from content into running objects, using small JSON folders
// written by the tests themselves. A test writes its scene, template and animation files under
// `root` first, then calls makeEngine, which registers the types and reads the content, and then
// loads a scene, which is in place after one step. From there the Animator is driven through its
// parameters, or the text of the load error or the log is examined. The destructor deletes the
// folder.
class AnimatorContentTest : public ::testing::Test {
protected:
    AnimatorContentTest() {
        // `n_` is shared by the fixture objects of one process and the process id tells processes
        // apart, so tests run in parallel do not write into or delete one another's folder.
        root = fs::temp_directory_path() / fmt::format("kw-anim-content-{}-{}", ::getpid(), n_++);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        fs::create_directories(root / "animation");
    }
    ~AnimatorContentTest() override { fs::remove_all(root); }
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // an engine reads it.
        std::ofstream(root / relative) << text;
    }
    std::unique_ptr<Engine> makeEngine() {
        auto e = std::make_unique<Engine>(EngineConfig{root, 3});
        // Has to come before the content, whose documents refer to types and animatable properties
        // by name.
        registerAnimTestTypes(e->types());
        e->loadContent();
        return e;
    }
    std::string loadError(Engine& e, const std::string& scene) {
        auto load = e.loadScene(scene);
        e.step();
        // A non-fatal check, so the error text is still returned for the caller to compare.
        EXPECT_TRUE(load->isDone());
        return load->error();
    }
    static inline int n_ = 0;
    fs::path root;
};

// No transition leads out of Open, so once opened an animator stays there. The same text serves as
// a file and as an inline controller.
constexpr const char* kPop = R"({"parameters": {"Open": "bool"}, "default": "Closed",
    "states": [{"name": "Closed", "to": {"scale": [0, 0, 0]}},
               {"name": "Open", "duration": 0.5, "to": {"scale": [1, 1, 1]}}],
    "transitions": [{"from": "Closed", "to": "Open", "when": [{"bool": "Open"}]}]})";

TEST_F(AnimatorContentTest, ScenesAndTemplatesCarryInlineAndNamedControllers) {
    write("animation/Pop.json", kPop);
    write("templates/chest.json", R"({"name": "Chest", "components": [
        {"type": "Animator", "controller": "Pop"}]})");
    write("scenes/scenes.json", R"({"scenes": ["Game"]})");
    // The doubled braces are fmt escapes for single ones. `kPop` goes in as an argument, which fmt
    // does not scan, so its own braces stay as written.
    write("scenes/Game.json", fmt::format(R"({{"objects": [
        {{"template": "Chest", "name": "ChestA"}},
        {{"template": "Chest", "name": "ChestB"}},
        {{"name": "Menu", "components": [{{"type": "Animator", "useRealTime": true,
                                          "controller": {}}}]}}]}})",
                                          kPop));
    auto e = makeEngine();
    e->loadScene("Game");
    e->step();

    Animator* a = e->find("ChestA")->getComponent<Animator>();
    Animator* b = e->find("ChestB")->getComponent<Animator>();
    Animator* menu = e->find("Menu")->getComponent<Animator>();
    ASSERT_TRUE(a && b && menu);
    EXPECT_EQ(a->graph(), b->graph()) << "a named file is read once";
    EXPECT_EQ(a->currentStateName(), "Closed");
    EXPECT_EQ(e->find("ChestA")->transform().localScale(), glm::vec3(0));
    EXPECT_TRUE(menu->useRealTime);

    e->clock().timeScale = 0;
    a->setBool("Open", true);
    menu->setBool("Open", true);
    // At 60 frames a second the 0.5 s of Open take 30 frames, and one more gives a margin.
    e->step(31);
    // Conditions are tested even when no game time passes: the state changes while the scale stays
    // at its start.
    EXPECT_EQ(a->currentStateName(), "Open");
    EXPECT_EQ(e->find("ChestA")->transform().localScale(), glm::vec3(0)) << "paused";
    EXPECT_EQ(e->find("Menu")->transform().localScale(), glm::vec3(1));
    EXPECT_EQ(b->currentStateName(), "Closed") << "each animator has its own parameters";

    const ComponentType* type = e->typeOf(*a);
    EXPECT_EQ(type->dump(*a)["controller"], "Pop") << "the console shows what content said";
}

TEST_F(AnimatorContentTest, ABadInlineControllerFailsTheLoadWithObjectAndField) {
    write("scenes/scenes.json", R"({"scenes": ["Bad"]})");
    struct Case {
        const char* controller;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"states": [{"name": "A", "to": {"TestPanel.alhpa": 0}}]})",
         "scenes/Bad.json: /Main UI/Panel: Animator.controller: states[0].to.TestPanel.alhpa: "
         "no animatable property 'TestPanel.alhpa'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "when": [{"trigger": "SwipeUp"}]}]})",
         "Animator.controller: transitions[0].when[0].trigger: no parameter 'SwipeUp'"},
        {"42", "Animator.controller: expected a controller document or the name"},
    };
    // Each case overwrites Bad.json and gets a new engine, so nothing carries over from the case
    // before.
    for (const Case& c : cases) {
        write("scenes/Bad.json", fmt::format(R"({{"objects": [{{"name": "Main UI", "children": [
            {{"name": "Panel", "components": [{{"type": "Animator", "controller": {}}}]}}]}}]}})",
                                             c.controller));
        auto e = makeEngine();
        std::string error = loadError(*e, "Bad");
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The parent is well formed and the fault is in its child, so this shows that a failure
        // deep in the tree also keeps the outer objects out.
        EXPECT_EQ(e->findAny("Main UI"), nullptr) << "nothing half-loaded";
    }
}

TEST_F(AnimatorContentTest, AMissingControllerFileIsLoggedOnceAndTheAnimatorStandsStill) {
    write("scenes/scenes.json", R"({"scenes": ["Game"]})");
    write("scenes/Game.json", R"({"objects": [{"name": "Worker", "components": [
        {"type": "Animator", "controller": "NoSuchGraph"}]}]})");
    auto e = makeEngine();
    // Opened before the scene loads, so that the line logged on first use of the missing file is
    // counted.
    LogCapture log;
    e->loadScene("Game");
    e->step(5);
    Animator* a = e->find("Worker")->getComponent<Animator>();
    ASSERT_NE(a, nullptr);
    // Without a graph there is no parameter to hold the value: the call has to be harmless, and
    // getBool still reads false below.
    a->setBool("walk", true);
    e->step(5);
    EXPECT_EQ(a->graph(), nullptr);
    EXPECT_EQ(a->currentStateName(), "");
    EXPECT_FALSE(a->getBool("walk"));
    EXPECT_EQ(log.count("/Worker: Animator.controller: animation/NoSuchGraph.json: no such"), 1)
        << "not retried every frame";
}

}  // namespace
}  // namespace kw::test
