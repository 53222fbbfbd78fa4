// The steps of the tutorial scene, each on its own condition: the build hold, the swipes and
// their effects, the buttons and their gifts, both worker presses, and the jumps around the
// wave's end.
#include <vector>

#include "common/unit_roles.h"
#include "menus/transition_handler.h"
#include "platform/core/camera.h"
#include "tests/tutorial/tutorial_fixture.h"
#include "tutorial/buy_worker_tutorial.h"
#include "units/base_behaviour.h"

namespace kw::test {
namespace {

// The length of one frame at 60 frames a second, used as tolerance for timers that are read a
// frame or more after they were set.
constexpr float kFrame = 1.0f / 60.0f;

using StepsTest = TutorialTest;

// All cases share one match, so StartWave has to stay last: it raises the wave number to 1, while
// each case begins by requiring 0.
TEST_F(StepsTest, AHoldingStepKeepsTheCountdownAt25AndAStepWithoutHoldLetsTheWaveCome) {
    startMatch();
    const struct {
        const char* step;
        bool holds;
    } cases[] = {
        {"Lane", true},      {"Build", true},     {"Swipes", true},     {"Upgrade", true},
        {"BuyWorker", true}, {"KingStart", true}, {"StartWave", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_EQ(flow().WaveNumber(), 0);
        jumpTo(c.step);
        ASSERT_EQ(current(), orderOf(c.step));
        if (c.holds) {
            // Forty seconds is well past the 25 of the countdown, so a step that failed to hold
            // would let the wave start within the loop.
            for (int second = 0; second < 40; ++second) {
                ok("advance 1");
                // Pinned in the update, counted down once by the build timer after it.
                ASSERT_GE(flow().BuildingTime(), 25.0f - kFrame - 1e-4f) << second << " s";
            }
            EXPECT_EQ(flow().WaveNumber(), 0);
            EXPECT_EQ(current(), orderOf(c.step));
        } else {
            // One second more than the full countdown of 25.
            ok("advance 26");
            EXPECT_EQ(flow().WaveNumber(), 1) << "the countdown ran out";
        }
    }
}

// Each case tries the three wrong directions first, then the right one, and compares the balances,
// the camera time and the transition handler around that last swipe.
TEST_F(StepsTest, ASwipeStepAnswersOnlyItsOwnDirectionAndThenPaysAndMoves) {
    startMatch();
    // The test jumps straight to its steps, so it switches the swipe manager on itself and gives
    // it a frame before the first swipe.
    object("/SwipeManager").setActive(true);
    engine().step();
    auto* transitions = object("/Main Camera").getComponent<TransitionHandler>();
    // `follow`: the seconds the camera-screen panels follow the camera; 0 where the step leaves
    // them be.
    const struct {
        const char* step;
        const char* swipe;
        int gold;
        int ore;
        bool transitionsAfter;
        float follow;
    } cases[] = {
        {"Swipes", "down", 0, 0, false, 0.0f},   {"NextWave", "down", 0, 0, false, 1.0f},
        {"Upgrade", "left", 80, 0, false, 1.0f}, {"Multiplayer", "right", 0, 0, false, 1.5f},
        {"KingStart", "up", 0, 50, false, 1.5f}, {"BackToBuild", "left", 0, 0, true, 1.0f},
    };
    const char* const all[] = {"up", "down", "left", "right"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        jumpTo(c.step);
        // Switched off before every case, so that finding it enabled afterwards can only be the
        // work of this step. BackToBuild is the one case that expects it.
        transitions->setEnabled(false);
        for (const char* other : all) {
            if (std::string(other) == c.swipe)
                continue;
            ok(std::string("swipe ") + other);
            engine().step();
            ASSERT_EQ(current(), orderOf(c.step)) << "a swipe " << other;
        }
        // Read after the wrong swipes, so the differences below belong to the right swipe alone.
        const int gold = bank().Gold();
        const int ore = bank().Wood();
        // Clears what an earlier step may have left, so a step with `follow` 0 has to end at zero
        // or just below it.
        flow().CameraMoveTime(0.0f);
        ok(std::string("swipe ") + c.swipe);
        engine().step();
        EXPECT_EQ(current(), orderOf(c.step) + 1);
        EXPECT_EQ(bank().Gold() - gold, c.gold);
        EXPECT_EQ(bank().Wood() - ore, c.ore);
        EXPECT_EQ(transitions->enabled(), c.transitionsAfter);
        // Counted down by the camera routine in the frames since the swipe.
        EXPECT_LE(flow().CameraMoveTime(), c.follow);
        // Allows three frames of countdown: for a follow of 1.0 the value must lie above 0.95 and
        // at most at 1.0.
        EXPECT_GT(flow().CameraMoveTime(), c.follow - 3 * kFrame);
        // Longer than the longest follow of 1.5 s, so the camera time has run out before the next
        // case.
        ok("advance 2");
    }
}

// The `ore` column is the gift paid on the press, measured as a difference because the cases share
// one match and one balance.
TEST_F(StepsTest, ButtonStepsWaitForTheirButtonAndPayTheirGifts) {
    startMatch();
    const struct {
        const char* step;
        int ore;
    } cases[] = {
        {"Types", 0}, {"Workers", 0}, {"WorkerInfo", 25}, {"KingUpgrades", 0}, {"SpellInfo", 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        jumpTo(c.step);
        // Twenty frames without a press show that the step does not move on by itself.
        engine().step(20);
        ASSERT_EQ(current(), orderOf(c.step)) << "no press, no progress";
        const int ore = bank().Wood();
        tap(std::string("/Main UI/Tutorial/Arrows/") + c.step + "/NextBtn");
        engine().step();
        EXPECT_EQ(current(), orderOf(c.step) + 1);
        EXPECT_EQ(bank().Wood() - ore, c.ore);
        EXPECT_FALSE(object(std::string("/Main UI/Tutorial/Arrows/") + c.step).activeSelf());
    }
}

TEST_F(StepsTest, TheStatsStepTakesEitherTypeButton) {
    // The match is started again for each row, since the first press has already moved the
    // tutorial on from Stats to Types.
    for (const char* row : {"Row3", "Row4"}) {
        SCOPED_TRACE(row);
        startMatch();
        jumpTo("Stats");
        click(std::string("/Main UI/InfoPanel/Slots/") + row);
        engine().step();
        EXPECT_EQ(current(), orderOf("Types"));
    }
}

// The lock is checked on `interactable` of the match's own buttons, which have to work again once
// the step is done.
TEST_F(StepsTest, TheWorkerStepLocksTheWorkerButtonsUntilItIsDone) {
    startMatch();
    auto* buy = object("/Main UI/WorkerPanel/BuyWorkerButton").getComponent<Button>();
    auto* upgrade = object("/Main UI/WorkerPanel/UpgradeWorkers").getComponent<Button>();
    jumpTo("Workers");
    EXPECT_FALSE(buy->interactable);
    EXPECT_FALSE(upgrade->interactable);
    tap("/Main UI/Tutorial/Arrows/Workers/NextBtn");
    engine().step();
    EXPECT_TRUE(buy->interactable);
    EXPECT_TRUE(upgrade->interactable);
}

// Each order runs in a new match. `firstArrowChild` is the arrow child that the first press hides:
// pressing buy hides child 1 and leaves child 0, and pressing upgrade does the reverse.
TEST_F(StepsTest, BuyingWorkersNeedsBothPressesInEitherOrder) {
    const std::string buyPath = "/Main UI/WorkerPanel/BuyWorkerButton";
    const std::string upgradePath = "/Main UI/WorkerPanel/UpgradeWorkers";
    const struct {
        const char* order;
        std::string first;
        std::string second;
        int firstArrowChild;
    } cases[] = {
        {"buy, then upgrade", buyPath, upgradePath, 1},
        {"upgrade, then buy", upgradePath, buyPath, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        startMatch();
        // Stocks both resources before the early click and the two real purchases.
        bank().AddGold(500);
        bank().AddWood(500);
        // A press before the step is current counts for nothing.
        click(c.first);
        engine().step();
        jumpTo("BuyWorker");
        // The cast to a reference throws if the object carries another kind of step, so a wrong
        // scene fails here and not at the flags.
        auto& buying = dynamic_cast<BuyWorkerTutorial&>(step("BuyWorker"));
        EXPECT_FALSE(buying.pressed || buying.pressed2);

        click(c.first);
        engine().step(10);
        EXPECT_EQ(current(), orderOf("BuyWorker")) << "one press is not enough";
        GameObject& arrow = object("/Main UI/Tutorial/Arrows/BuyWorker");
        EXPECT_FALSE(arrow.child(c.firstArrowChild)->activeSelf());
        EXPECT_TRUE(arrow.child(1 - c.firstArrowChild)->activeSelf());
        EXPECT_FALSE(object(c.first).getComponent<Button>()->interactable)
            << "each purchase is made once here";

        const int workers = bank().Workers();
        click(c.second);
        engine().step();
        EXPECT_EQ(current(), orderOf("Send"));
        EXPECT_FALSE(arrow.activeSelf());
        EXPECT_GE(bank().Workers(), workers) << "the match's own action ran too";
    }
}

// Adds the run-up to a real wave. runWave returns void because the ASSERT macros need that, and it
// expects a started match whose wave number is still 0.
class WaveEndTest : public TutorialTest {
protected:
    // Starts the tutorial's wave and waits until its minions are on the lane.
    void runWave() {
        jumpTo("StartWave");
        // One second past the countdown starts wave 1; the six seconds that follow give the
        // minions time to appear and the tutorial time to reach Watch.
        ok("advance 26");
        ASSERT_EQ(flow().WaveNumber(), 1);
        ok("advance 6");
        ASSERT_EQ(current(), orderOf("Watch"));
        ASSERT_GT(bank().MinionsLeft(), 0);
    }
    std::vector<GameObject*> minions() { return engine().findAllWithTag(kMinionTag); }
};

// No wave has run, so no minions are left and Watch finishes within the frame of the jump. Cleared
// lies two orders on, which leaves one step between them.
TEST_F(WaveEndTest, AClearedWaveJumpsOverTheFailureStep) {
    startMatch();
    jumpTo("Watch");
    ASSERT_EQ(bank().MinionsLeft(), 0);
    EXPECT_EQ(current(), orderOf("Cleared"));
    EXPECT_EQ(orderOf("Cleared"), orderOf("Watch") + 2);
    EXPECT_EQ(engine().clock().timeScale, 1.0f);
}

TEST_F(WaveEndTest, AnOverrunPausesTheGameUntilPressedAndThenTheMinionsLeak) {
    startMatch();
    ok("tap 960 540");  // the lane step's screen-wide catcher lies over the cards
    engine().step();
    ok("drag-object \"/Main UI/Build Overlay/Cards/Fronts/0/Card\" /BuildGrid/Slot4");
    engine().step();
    // The King carries the legionnaire tag too, so the count is the placed unit plus the King.
    ASSERT_EQ(engine().findAllWithTag(kLegionnaireTag).size(), 2u);
    runWave();

    // Two legionnaires alive (the unit and the King): the wave goes on.
    engine().step(10);
    EXPECT_EQ(current(), orderOf("Watch"));

    // Only the King left with minions on the lane: the failure step.
    GameObject* unit = nullptr;
    // The tag search also returns the King, so the placed unit is found by leaving out the King's
    // name.
    for (GameObject* o : engine().findAllWithTag(kLegionnaireTag))
        if (o->name() != kKingName)
            unit = o;
    ASSERT_NE(unit, nullptr);
    // Calling OnDeath directly makes the moment of the overrun exact, instead of waiting for the
    // minions to win the fight.
    unit->getComponent<BaseBehaviour>()->OnDeath(static_cast<GameObject*>(nullptr));
    engine().step(2);
    ASSERT_EQ(current(), orderOf("Failed"));
    EXPECT_EQ(engine().clock().timeScale, 0.0f);

    // The minions, the counters and the expected bounty are recorded while the game is paused,
    // because the press removes the minions from play.
    const std::vector<GameObject*> before = minions();
    ASSERT_FALSE(before.empty());
    const int left = bank().MinionsLeft();
    const int gold = bank().Gold();
    int leakBounty = 0;
    // Each leaked minion pays half its price plus one; a price of 10, for example, pays 6.
    for (GameObject* m : before)
        leakBounty += m->getComponent<BaseBehaviour>()->price / 2 + 1;
    const glm::vec3 at = before.front()->transform().position();
    ok("advance 5");  // real time: the game stands still
    EXPECT_EQ(current(), orderOf("Failed"));
    EXPECT_EQ(before.front()->transform().position(), at);
    EXPECT_EQ(flow().EnemiesLeaked(), 0);

    // The press lets every recorded minion leak, so both counters move by the size of the list. At
    // wave number 1 the award is 1 * 3 + 10 = 13, on top of bounties and income.
    tap("/Main UI/Tutorial/Arrows/Failed/NextBtn");
    engine().step();
    EXPECT_EQ(flow().EnemiesLeaked(), static_cast<int>(before.size()));
    EXPECT_EQ(bank().MinionsLeft(), left - static_cast<int>(before.size()));
    EXPECT_EQ(bank().Gold() - gold, leakBounty + flow().WaveNumber() * 3 + 10 + bank().Income())
        << "the leak bounties, and the award and income of the build phase the wave's end opened";
    EXPECT_EQ(current(), orderOf("Upgrade")) << "the cleared-wave step is jumped over";
    engine().step();
    EXPECT_EQ(engine().clock().timeScale, 1.0f) << "the step after the jump resumes the game";
}

}  // namespace
}  // namespace kw::test
