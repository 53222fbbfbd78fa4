// A headless game on its own settings file, with helpers that read the tutorial's state: the
// current step, the steps by their object names, and the match objects the steps drive.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "tutorial/tutorial.h"
#include "tutorial/tutorial_manager.h"

namespace kw::test {

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.contentDir = KW_TEST_CONTENT_DIR;
        options.settingsFile = settingsFile;
        options.seed = 7;
        runtime = std::make_unique<GameRuntime>(options);
        console = std::make_unique<Console>(*runtime);
    }
    void TearDown() override {
        console.reset();
        runtime.reset();
        std::filesystem::remove(settingsFile);
    }

    Json run(const std::string& line) { return console->execute(line); }
    void ok(const std::string& line) { ASSERT_EQ(run(line), (Json{{"ok", true}})) << line; }

    Engine& engine() { return runtime->engine(); }
    // A missing object fails the test and ends it (gtest reports the exception) rather than
    // handing back a null reference.
    GameObject& object(const std::string& path) {
        GameObject* o = engine().findAny(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }

    // The tutorial scene with its manager started.
    void openTutorial() {
        ok("scene Tutorial");
        engine().step();
    }
    TutorialManager& manager() { return *TutorialManager::Instance(engine()); }
    static int current() {
        const Tutorial* step = TutorialManager::currentTutorial.get();
        return step ? step->order : -1;
    }
    Tutorial& step(const std::string& name) {
        return *object("/Tutorial Steps/" + name).getComponent<Tutorial>();
    }
    int orderOf(const std::string& name) { return step(name).order; }
    // Makes a step current the way its predecessor would, and lets one frame pass.
    void jumpTo(const std::string& name) {
        manager().SetNextTutorial(orderOf(name));
        engine().step();
    }
    void tap(const std::string& path) { ok("tap-object \"" + path + "\""); }
    // Runs a button's listeners as a tap on it would, whether or not its screen is shown.
    void click(const std::string& path) { object(path).getComponent<Button>()->onClick.invoke(); }

    // The welcome, a difficulty and a team by taps: the match starts and the build phase opens.
    void startMatch() {
        openTutorial();
        tap("/Main UI/Tutorial/WelcomeSign/StartBtn");
        engine().step();
        tap("/Main UI/StartGameMenu/DifficultyChooser/Normal");
        engine().step();
        tap("/Main UI/StartGameMenu/TeamChooser/Humans");
        engine().step(2);
        ASSERT_EQ(current(), orderOf("Lane"));
    }

    GameFlowScript& flow() { return *object("/GameFlow").getComponent<GameFlowScript>(); }
    ResourceHandler& bank() {
        return *object("/Main UI/ResourcePanel").getComponent<ResourceHandler>();
    }

    std::string settingsFile = (std::filesystem::temp_directory_path() /
                                ("kw_tutorial_" + std::to_string(getpid()) + ".json"))
                                   .string();
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<Console> console;
};

}  // namespace kw::test
