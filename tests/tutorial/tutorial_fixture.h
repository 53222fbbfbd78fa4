// The headless game with helpers that read the tutorial's state: the current step, the steps by
// their object names, and the match objects the steps drive.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "tests/console_game.h"
#include "tutorial/tutorial.h"
#include "tutorial/tutorial_manager.h"

namespace kw::test {

class TutorialTest : public ConsoleGameTest {
protected:
    TutorialTest() { runtimeOptions.seed = 7; }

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
};

}  // namespace kw::test
