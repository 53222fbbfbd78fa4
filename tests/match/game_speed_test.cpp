// The speed button of the single-player match: faster fights run more fixed steps per shown
// frame, the build countdown and a pause keep one step a frame, the choice is kept across a
// restart, and a match plays out the same at every speed.
#include <algorithm>

#include "app/runtime/frame_stepper.h"
#include "match/speed_button.h"
#include "match_fixture.h"
#include "menus/text_animation.h"
#include "platform/ui/text.h"

namespace kw::test {
namespace {

class GameSpeedTest : public MatchTest {
protected:
    static constexpr const char* kButton = "/Main UI/SpeedButton";

    SpeedButton& button() { return *object(kButton).getComponent<SpeedButton>(); }
    std::string shown() { return textOf(std::string(kButton) + "/Value"); }
    // The window's frames for `seconds` of real time; answers the game seconds they ran.
    double realSeconds(double seconds) {
        Json answer = value(fmt::format("advance-real {}", seconds));
        return answer.is_number() ? answer.get<double>() : -1;
    }
};

TEST_F(GameSpeedTest, ATapCyclesTheSpeedAndTheButtonShowsIt) {
    startMatch();  // the setup's menu covers the resource bar until then
    EXPECT_EQ(shown(), "1\u00d7");
    const std::string steps[] = {"2\u00d7", "3\u00d7", "1\u00d7", "2\u00d7"};
    for (const std::string& expected : steps) {
        ASSERT_EQ(run(fmt::format("tap-object {}", kButton)), (Json{{"ok", true}}));
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(value("pref get GameSpeed"), expected.front() - '0') << "stored at once";
    }
}

TEST_F(GameSpeedTest, ThreeTimesRunsThreeGameSecondsARealSecondButTheCountdownRunsInRealTime) {
    run("call /Main UI/SpeedButton.SpeedButton.Cycle");
    run("call /Main UI/SpeedButton.SpeedButton.Cycle");
    ASSERT_EQ(shown(), "3\u00d7");
    startMatch();

    // The first countdown: 25 s of real time are 25 s of game time, whatever the button says.
    EXPECT_DOUBLE_EQ(realSeconds(24.5), 24.5);
    EXPECT_EQ(flow().waveNumber, 0);
    EXPECT_EQ(engine().clock().stepsPerFrame, 1);
    realSeconds(0.6);
    ASSERT_TRUE(flow().waveActive);
    EXPECT_EQ(flow().waveNumber, 1);

    // The fight: three steps a shown frame, three game seconds a real second.
    EXPECT_EQ(engine().clock().stepsPerFrame, 3);
    const uint64_t framesBefore = engine().clock().frameCount;
    EXPECT_DOUBLE_EQ(realSeconds(2), 6);
    EXPECT_EQ(engine().clock().frameCount - framesBefore, 360u);
    ASSERT_TRUE(flow().waveActive) << "the wave lasts longer than six seconds";

    // A pause wins over the speed: one step a frame, no game time.
    press("/Main UI/ResourcePanel/SettingsButton", "ToggleMainMenu");
    EXPECT_EQ(realSeconds(1), 0);
    EXPECT_EQ(engine().clock().stepsPerFrame, 1);
    press("/Main UI/ResourcePanel/SettingsButton", "ToggleMainMenu");
    EXPECT_DOUBLE_EQ(realSeconds(1), 3);

    // The next countdown takes its real 25 s again.
    run("set /Main UI/ResourcePanel.ResourceHandler.minionsLeft 0");
    run("call GameFlow.GameFlowScript.StartWaitForOpponent");
    ASSERT_FALSE(flow().waveActive);
    EXPECT_DOUBLE_EQ(realSeconds(24.5), 24.5);
    EXPECT_EQ(flow().waveNumber, 1);
    realSeconds(0.6);
    EXPECT_EQ(flow().waveNumber, 2);
    EXPECT_EQ(engine().clock().stepsPerFrame, 3);
}

// The message line's three seconds are the player's: at 3× a message pushed in a fight stays for
// three seconds of shown frames, not one.
TEST_F(GameSpeedTest, AtThreeTimesAMessageStaysItsThreeSecondsOfThePlayersTime) {
    run("pref set GameSpeed 3");
    open();
    startMatch();
    flow().GiveAllMineralsAtPrematureStart();
    engine().step();
    ASSERT_EQ(engine().clock().stepsPerFrame, 3);
    const std::string line = "/Main UI/MessageLine/MainText";
    auto shownAlpha = [&] { return object(line).getComponent<Text>()->visibleColor().a; };
    object(line).getComponent<TextAnimation>()->pushText("Not enough gold");
    EXPECT_DOUBLE_EQ(realSeconds(2.5), 7.5);
    EXPECT_EQ(shownAlpha(), 1.0f) << "still shown after 2.5 s at 3x";
    realSeconds(1.5);
    EXPECT_EQ(shownAlpha(), 0.0f) << "gone after its 3 s and the fade";
}

TEST_F(GameSpeedTest, TheSpeedIsKeptAcrossARestartAndABadStoredValueReadsOneTimes) {
    run("call /Main UI/SpeedButton.SpeedButton.Cycle");
    ASSERT_EQ(shown(), "2\u00d7");
    open();  // a new game on the same settings file
    EXPECT_EQ(shown(), "2\u00d7");
    EXPECT_EQ(button().speed, 2);

    for (int stored : {0, 4, -3, 1000}) {
        run(fmt::format("pref set GameSpeed {}", stored));
        open();
        EXPECT_EQ(shown(), "1\u00d7") << stored;
        startMatch();
        flow().GiveAllMineralsAtPrematureStart();
        engine().step();
        ASSERT_TRUE(flow().waveActive);
        EXPECT_EQ(engine().clock().stepsPerFrame, 1) << stored;
    }
}

TEST_F(GameSpeedTest, AnOnlineMatchHidesTheButtonAndKeepsRealTime) {
    run("pref set GameSpeed 3");
    open();
    network().multiplayer = true;
    engine().step();
    EXPECT_FALSE(object(kButton).activeSelf());
    EXPECT_EQ(engine().clock().stepsPerFrame, 1);
}

TEST_F(GameSpeedTest, LeavingTheMatchPutsTheFramesBackToOneStep) {
    run("pref set GameSpeed 3");
    open();
    startMatch();
    flow().GiveAllMineralsAtPrematureStart();
    engine().step();
    ASSERT_EQ(engine().clock().stepsPerFrame, 3);
    ASSERT_EQ(run("scene StartScene"), (Json{{"ok", true}}));
    EXPECT_EQ(engine().clock().stepsPerFrame, 1);
}

// The match at a frame's end: what the issue compares between speeds.
struct Moment {
    uint64_t step;
    double time;
    int wave, gold, ore, killed;
    bool operator==(const Moment&) const = default;
};

void PrintTo(const Moment& m, std::ostream* os) {
    *os << fmt::format("step {} ({:.2f} s): wave {}, gold {}, ore {}, killed {}", m.step, m.time,
                       m.wave, m.gold, m.ore, m.killed);
}

// The same seed and the same inputs (a Humans team, two units placed in each build phase, every
// wave started at once) played through the window's frames at 1× and at 3×: at every step both
// runs end a frame on, the wave, the gold, the ore and the minions killed are the same.
TEST_F(GameSpeedTest, TheSameInputsPlayTheSameMatchAtOneAndThreeTimes) {
    auto play = [this](int speed, int& fastFrames) {
        run(fmt::format("pref set GameSpeed {}", speed));
        open(11);
        run("call TeamChanger.ChangeTeam.changeToHuman");
        run("call StartGameMenu.StartSettingsScript.StartGame");
        std::vector<Moment> moments;
        int builtFor = -1, slot = 1;
        fastFrames = 0;
        while (engine().clock().time < 300) {
            const bool building = !flow().waveActive && flow().buildingTime > 0;
            if (building && flow().waveNumber != builtFor && slot <= 8) {
                builtFor = flow().waveNumber;
                // Inputs land between frames, and a build phase runs one step a frame at any
                // speed, so both runs get them at the same step.
                for (int card = 0; card < 2 && slot <= 8; ++card, ++slot)
                    run(
                        fmt::format("drag-object \"/Main UI/Build Overlay/Cards/Fronts/{}/Card\" "
                                    "/BuildGrid/Slot{}",
                                    card, slot));
                run("call GameFlow.GameFlowScript.GiveAllMineralsAtPrematureStart");
            }
            if (FrameStepper::runFrame(engine()) == 3)
                ++fastFrames;
            moments.push_back({engine().clock().frameCount, engine().clock().time,
                               flow().waveNumber, bank().gold, bank().wood, flow().enemiesKilled});
        }
        return moments;
    };
    int slowFast = 0, fastFrames = 0;
    const std::vector<Moment> slow = play(1, slowFast);
    const std::vector<Moment> fast = play(3, fastFrames);
    EXPECT_EQ(slowFast, 0);
    EXPECT_GT(fastFrames, 1000) << "the fights ran three steps a frame";
    ASSERT_GT(fast.back().wave, 2) << "several waves were fought";
    ASSERT_GT(fast.back().killed, 10) << "the units fought";

    // Every frame of 3x ends on a step where a frame of 1x ends too (1x ends one on every step).
    size_t compared = 0;
    for (const Moment& m : fast) {
        if (m.step > slow.back().step)
            break;  // the last frame of 3x runs past the end of 1x
        auto at = std::lower_bound(slow.begin(), slow.end(), m.step,
                                   [](const Moment& s, uint64_t step) { return s.step < step; });
        ASSERT_TRUE(at != slow.end() && at->step == m.step) << "step " << m.step;
        ASSERT_EQ(*at, m);
        ++compared;
    }
    EXPECT_GT(compared, fast.size() - 2);
}

}  // namespace
}  // namespace kw::test
