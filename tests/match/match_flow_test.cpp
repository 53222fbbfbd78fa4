// The match flow of a single-player match: first start, build phases, wave starts and ends,
// the grid swap, the premature start, the camera screens and the best wave.
#include <map>

#include "match_fixture.h"

#include "platform/settings/settings_store.h"

namespace kw::test {
namespace {

using MatchFlowTest = MatchTest;

TEST_F(MatchFlowTest, FirstStartGivesAWorkerPaysIncomeAndNoAwardAndOpensBuilding) {
    // Set before the first start so that its payment can be told apart: the starting 50 gold plus
    // 7 gives the 57 expected below.
    bank().Income(7);
    EXPECT_EQ(flow().waveNumber, 0);
    EXPECT_FALSE(animator("/Main UI/Build Overlay").getBool("Buildmode") &&
                 animator("/Main Camera").getBool("WaveCompleted"))
        << "nothing opens before match setup ends";
    startMatch();

    EXPECT_EQ(bank().gold, 57) << "income is paid at the first build phase, without an award";
    EXPECT_EQ(message(), "") << "no award message before the first wave";
    EXPECT_EQ(bank().workers, 1) << "the first worker is free";
    EXPECT_EQ(workers().size(), 1u);
    EXPECT_TRUE(animator("/Main Camera").getBool("WaveCompleted"));
    EXPECT_TRUE(animator("/Main UI/Build Overlay").getBool("Buildmode"));
    EXPECT_TRUE(object("/Main UI/ResourcePanel/WaveInfo/SpawnText").activeSelf());
    // The step inside startMatch already runs the build timer once, so one frame is missing from
    // the 25 seconds.
    EXPECT_NEAR(flow().buildingTime, 25.0f - 1.0f / 60.0f, 1e-4);
    EXPECT_FALSE(flow().waveActive);

    // Running the first start twice would pay and spawn everything twice.
    flow().StartFirstStart();
    // The step gives a second start the chance to act, so a repeated payment or worker would be
    // visible in the next two checks.
    engine().step();
    EXPECT_EQ(bank().workers, 1);
    EXPECT_EQ(bank().gold, 57);
}

TEST_F(MatchFlowTest, TheBuildCountdownShowsWholeSecondsTruncated) {
    startMatch();
    const std::string countdown = "/Main UI/ResourcePanel/WaveInfo/SpawnText/Countdown";
    const float frame = 1.0f / 60.0f;
    // The values tell truncation from rounding: 24.9 would round to 25 and 9.99 to 10. At 0.4 the
    // display already reads 0 while the build phase still goes on.
    const struct {
        float left;
        const char* shown;
    } cases[] = {{24.9f, "24"}, {10.0f, "10"}, {9.99f, "9"}, {1.0f, "1"}, {0.4f, "0"}};
    for (const auto& c : cases) {
        // The timer subtracts the frame before it writes.
        flow().BuildingTime(c.left + frame);
        engine().step();
        EXPECT_EQ(textOf(countdown), c.shown) << c.left << " s left";
        EXPECT_FALSE(flow().waveActive);
    }
    // Less than one frame of about 0.0167 s, so a single step takes the timer past zero.
    flow().BuildingTime(0.01f);
    engine().step();
    EXPECT_TRUE(flow().waveActive) << "the countdown ends the build phase at 0";
    EXPECT_FALSE(object("/Main UI/ResourcePanel/WaveInfo/SpawnText").activeSelf());
}

// Only running time counts: 12 + 12.9 s and the first frame make about 24.92 s, still below 25,
// and another 0.2 s passes the limit. Had the 600 paused frames counted as 10 s, the wave would
// have started before the second check.
TEST_F(MatchFlowTest, TheBuildPhaseRunsTwentyFiveSecondsOfGameTimeAndStandsWhilePaused) {
    startMatch();
    engine().advance(12);
    engine().clock().timeScale = 0;
    engine().step(600);
    EXPECT_FALSE(flow().waveActive) << "a paused game holds the countdown";
    engine().clock().timeScale = 1;
    engine().advance(12.9);
    EXPECT_FALSE(flow().waveActive);
    EXPECT_EQ(flow().waveNumber, 0);
    engine().advance(0.2);
    EXPECT_TRUE(flow().waveActive);
    EXPECT_EQ(flow().waveNumber, 1);
    EXPECT_FALSE(animator("/Main Camera").getBool("WaveCompleted"));
}

// The awards listed follow 10 + 3 * wave, so wave 10 gives 40. Income is paid on top of the award,
// but the message names the award alone.
TEST_F(MatchFlowTest, EachBuildPhasePaysTheWaveAwardWithItsMessage) {
    const struct {
        int wave;
        int award;
    } cases[] = {{1, 13}, {2, 16}, {10, 40}, {29, 97}};
    for (const auto& c : cases) {
        open();
        startMatch();
        bank().Income(5);
        // The counter holds the last wave started and goes up at the next start, so it is set one
        // below the wave wanted.
        flow().WaveNumber(c.wave - 1);
        startWaveNow();
        ASSERT_EQ(flow().waveNumber, c.wave);
        // Read once the wave is running, so the difference holds just what the next build phase
        // pays: 5 + 40 = 45 for wave 10.
        const int before = bank().gold;
        finishWave();
        EXPECT_FALSE(flow().waveActive) << "wave " << c.wave;
        EXPECT_EQ(bank().gold - before, 5 + c.award) << "wave " << c.wave;
        EXPECT_EQ(message(), fmt::format("{} gold was awarded for completing the wave", c.award));
        EXPECT_EQ(textOf("/Main UI/ResourcePanel/GoldNumberText"), fmt::format("{}", bank().gold));
        // The tolerance of three frames covers the time the new countdown has already run by the
        // end of finishWave.
        EXPECT_NEAR(flow().buildingTime, 25.0f, 0.05f) << "a table wave is followed by 25 s";
    }
}

// At a wave start the grid in use becomes oldGrid and fights, while a hidden copy becomes
// currentGrid. The next build phase destroys the first and shows the second, so units come back as
// they were placed.
TEST_F(MatchFlowTest, AWaveStartCopiesTheGridAndTheNextBuildPhaseSwapsItIn) {
    startMatch();
    GameObject& grid = object("/BuildGrid");
    // The unit is put into a slot before the wave starts, because the copy is taken at that
    // moment.
    GameObject& knight = engine().createObject("Knight", grid.findChild("Slot2"));
    knight.setTag("Legionnaire");
    startWaveNow();

    GameObject* copy = engine().findAny("newGrid");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf()) << "the copy waits hidden";
    EXPECT_EQ(copy->tag(), "buildGrid");
    EXPECT_EQ(copy->transform().position(), grid.transform().position());
    ASSERT_NE(copy->findChild("Slot2/Knight"), nullptr) << "the copy keeps the placed units";
    EXPECT_EQ(flow().currentGrid.get(), copy);
    EXPECT_EQ(flow().oldGrid.get(), &grid);

    // These references turn false once their object is destroyed, which a plain pointer could not
    // tell. The variable grid must not be used after finishWave.
    Ref<GameObject> fought = grid;
    Ref<GameObject> fresh = copy;
    finishWave();
    EXPECT_FALSE(fought) << "the grid that fought is destroyed at the build phase";
    EXPECT_FALSE(fresh->activeSelf());
    engine().advance(0.2);
    EXPECT_TRUE(fresh->activeSelf()) << "shown 0.2 s into the build phase";
    // With the old grid gone, the tag now leads to the copy, so code that looks the grid up by tag
    // gets the new one.
    EXPECT_EQ(engine().findWithTag("buildGrid"), fresh.get());

    // The next wave copies the grid now in use.
    startWaveNow();
    // The roles move on by one: the former copy is now the grid that fights, and currentGrid is a
    // newer copy.
    EXPECT_EQ(flow().oldGrid, fresh);
    EXPECT_NE(flow().currentGrid, fresh);
}

TEST_F(MatchFlowTest, AWaveSpawnsItsTableEntryScaledByDifficultyAtWholeOffsets) {
    startMatch();
    flow().Difficulty(1.2f);
    flow().WaveNumber(20);  // wave 21: 24 Wyverns, more than one step of five
    startWaveNow();
    EXPECT_EQ(message(), "Wave number 21 started, spawning 24 Wyverns");
    EXPECT_EQ(bank().MinionsLeft(), 5) << "the first step spawns spawnInterval minions at once";
    EXPECT_EQ(textOf("/Main UI/ResourcePanel/WaveInfo/WaveNumberText"), "21");
    // Minions walk off once they have a path, so each one's spawn point is read in the frame
    // it first appears.
    std::map<const GameObject*, glm::vec3> spawnedAt;
    // try_emplace keeps the first position stored for a minion, so calling this in every frame
    // never replaces a spawn point by a later place on its path.
    auto recordNewcomers = [&] {
        for (GameObject* w : minionsNamed("Wyvern"))
            spawnedAt.try_emplace(w, w->transform().position());
    };
    recordNewcomers();
    // One second, stepped frame by frame rather than advanced in one go, so that no newcomer is
    // missed. It brings the second group of five.
    for (int frame = 0; frame < 60; ++frame) {
        engine().step();
        recordNewcomers();
    }
    EXPECT_EQ(bank().MinionsLeft(), 10);
    // Ten more seconds are enough for the rest: 24 minions come as 5 + 5 + 5 + 5 + 4.
    for (int frame = 0; frame < 600; ++frame) {
        engine().step();
        recordNewcomers();
    }
    std::vector<GameObject*> wyverns = minionsNamed("Wyvern");
    ASSERT_EQ(wyverns.size(), 24u);
    // The map also keeps minions that have vanished since, so equal counts show that none was lost
    // on the way. The match is needed before the lookups with at() below.
    ASSERT_EQ(spawnedAt.size(), 24u);
    EXPECT_EQ(bank().MinionsLeft(), 24);
    EXPECT_EQ(textOf("/Main UI/ResourcePanel/WaveInfo/MinionsLeft"), "24");

    // The template keeps its unscaled values, which makes it the base for the factor of 1.2.
    const BaseBehaviour& original = *engine().findTemplate("Wyvern")->getComponent<BaseBehaviour>();
    const glm::vec3 area = flow().spawnArea;
    for (GameObject* w : wyverns) {
        const auto& unit = *w->getComponent<BaseBehaviour>();
        EXPECT_FLOAT_EQ(unit.baseDamage, original.baseDamage * 1.2f);
        EXPECT_FLOAT_EQ(unit.maxHitPoint, original.maxHitPoint * 1.2f);
        EXPECT_FLOAT_EQ(unit.hitpoint, unit.maxHitPoint) << "every minion starts at full health";
        const glm::vec3 offset = spawnedAt.at(w) - area;
        // A number equal to its own floor is whole, and this holds for negative offsets too.
        EXPECT_EQ(offset.x, std::floor(offset.x));
        EXPECT_EQ(offset.z, std::floor(offset.z));
        EXPECT_GE(offset.x, -14);
        EXPECT_LE(offset.x, 13);
        EXPECT_GE(offset.z, -10);
        EXPECT_LE(offset.z, 4);
        EXPECT_EQ(offset.y, 0);
    }
    EXPECT_TRUE(minionsNamed("Abyssal Brute").empty()) << "no extra minions in table waves";
}

TEST_F(MatchFlowTest, ThePlayersOwnMercenariesJoinTheWaveUnscaled) {
    startMatch();
    // A factor other than 1 is needed here: at 1.0 scaled and unscaled mercenaries would look the
    // same.
    flow().Difficulty(1.4f);
    auto& sends = *object("/Main UI/SendOverlay").getComponent<SendList>();
    GameObject* ogre = engine().findTemplate("Ogre");
    // The list holds templates, and one listed twice has to spawn twice.
    sends.toSend = {ogre, ogre, engine().findTemplate("Satyr")};
    startWaveNow();
    engine().advance(4);
    // The wave start takes over the list and empties it, so the same mercenaries do not come again
    // in the next wave.
    EXPECT_TRUE(sends.toSend.empty());
    ASSERT_EQ(minionsNamed("Ogre").size(), 2u);
    EXPECT_EQ(minionsNamed("Satyr").size(), 1u);
    EXPECT_FLOAT_EQ(minionsNamed("Ogre")[0]->getComponent<BaseBehaviour>()->maxHitPoint,
                    ogre->getComponent<BaseBehaviour>()->maxHitPoint);
    // The first wave's 8 table minions and the 3 mercenaries share one counter, so the wave lasts
    // until both are gone.
    EXPECT_EQ(bank().MinionsLeft(), 8 + 3);
}

TEST_F(MatchFlowTest, TheWaveEndsOnlyWhenItsSpawningHasEnded) {
    startMatch();
    flow().WaveNumber(20);  // 24 minions: spawning takes five steps
    startWaveNow();
    // Zero is not enough to end a wave, as it can be reached between two spawn steps. The request
    // made now must be refused and must not take effect later either.
    bank().MinionsLeft(0);  // every minion so far died
    flow().StartWaitForOpponent();
    engine().step();
    EXPECT_TRUE(flow().waveActive) << "the spawner is still at work";
    engine().advance(6);
    EXPECT_TRUE(flow().waveActive) << "the minions spawned since are alive";
    // The first five were counted off by hand, so the counter holds the 24 - 5 = 19 that came
    // afterwards.
    EXPECT_EQ(bank().MinionsLeft(), 19);

    bank().MinionsLeft(0);
    flow().StartWaitForOpponent();
    // Two deaths in one frame can both ask for the end, and the wave must end just once.
    flow().StartWaitForOpponent();
    engine().step();
    EXPECT_FALSE(flow().waveActive);
    const int gold = bank().gold;
    flow().StartWaitForOpponent();
    // The steps give a wrongly started second build phase time to pay, which would show in the
    // gold.
    engine().step(2);
    EXPECT_EQ(bank().gold, gold) << "a build phase cannot end again";
}

TEST_F(MatchFlowTest, TheNextBuildPhaseRemovesMindControlledUnitsAndClearsTheWaveState) {
    startMatch();
    startWaveNow();
    GameObject& taken = engine().createObject("Taken Gnoll", &object("/MinionsAlive"));
    GameObject& gone = engine().createObject("Gone", &object("/MinionsAlive"));
    flow().MindcontrolledUnits().push_back(taken);
    flow().MindcontrolledUnits().push_back(gone);
    // One listed unit dies before the wave ends, so the cleanup meets an entry whose object no
    // longer exists and has to pass over it.
    engine().destroy(gone);
    engine().step();
    flow().legionniareAggro = true;
    flow().DeadLegionnaires.push_back(engine().createObject("Fallen"));
    // Unlike the aggro flag and the list of the dead, this one is checked only after the next wave
    // has started.
    flow().alreadySwitchToKingCameraOnce = true;
    Ref<GameObject> takenRef = taken;
    finishWave();
    EXPECT_FALSE(takenRef);
    // The units are destroyed but their entries stay, so code that reads the list has to expect
    // entries without a living object.
    EXPECT_EQ(flow().MindcontrolledUnits().size(), 2u) << "the list keeps its entries";
    EXPECT_FALSE(flow().legionniareAggro);
    EXPECT_TRUE(flow().DeadLegionnaires.empty());
    startWaveNow();
    EXPECT_FALSE(flow().alreadySwitchToKingCameraOnce);
}

// The build time left is cut to whole seconds, and a tick falling exactly on the last one still
// counts. With 24.5 s left, a next tick in 4 s gives ticks at 4, 14 and 24, so three; one in 5 s
// gives 5 and 15, so two. A tick due in 0 s is paid even with half a second left.
struct PrematureCase {
    float buildingLeft;
    int timeToNextTick;
    int ticks;
};

TEST_F(MatchFlowTest, APrematureStartPaysTheTicksLeftInTheBuildPhaseOnce) {
    // The ticks a worker still had coming: at timeToNextTick, then every 10 s.
    const PrematureCase cases[] = {
        {24.5f, 3, 3}, {24.5f, 4, 3}, {24.5f, 5, 2}, {24.5f, 10, 2},
        {9.9f, 10, 0}, {9.9f, 9, 1},  {0.5f, 0, 1},  {20.0f, 0, 3},
    };
    for (const PrematureCase& c : cases) {
        open();
        startMatch();
        engine().advance(2);  // the worker is at its spot and has had its first tick
        ASSERT_EQ(workers().size(), 1u);
        WorkerBehaviour& worker = *workers()[0];
        bank().AddWoodIncome();  // 3 ore a tick
        // Both amounts are read after the worker's first tick and the raise to 3 ore, so the
        // differences hold the early payment alone. For three ticks that is 9 ore.
        const int ore = bank().wood;
        const int collected = flow().OreCollected();
        worker.timeToNextTick = c.timeToNextTick;
        flow().BuildingTime(c.buildingLeft);
        flow().GiveAllMineralsAtPrematureStart();
        const std::string label =
            fmt::format("{} s left, next tick in {} s", c.buildingLeft, c.timeToNextTick);
        EXPECT_EQ(bank().wood - ore, c.ticks * 3) << label;
        EXPECT_EQ(flow().OreCollected() - collected, c.ticks * 3) << label;
        // The worker's wait starts over at a full 10 s, so the ticks just paid in advance do not
        // come a second time.
        EXPECT_EQ(worker.timeToNextTick, 10) << label;
        // The call only sets the time to 0. The wave itself starts when the timer runs in the next
        // step.
        EXPECT_EQ(flow().buildingTime, 0);
        engine().step();
        EXPECT_TRUE(flow().waveActive) << label;
    }
}

TEST_F(MatchFlowTest, APrematureStartPaysEveryWorkerByItsOwnOffsetAndASecondOnePaysNothing) {
    startMatch();
    // Two more workers join the free first one, which makes the three asserted below.
    bank().AddWorker();
    bank().AddWorker();
    engine().advance(2);
    std::vector<WorkerBehaviour*> all = workers();
    ASSERT_EQ(all.size(), 3u);
    const int offsets[] = {2, 7, 9};
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->timeToNextTick = offsets[i];
    const int ore = bank().wood;
    flow().BuildingTime(16.5f);
    flow().GiveAllMineralsAtPrematureStart();
    // 16 whole seconds: ticks at 2 and 12, at 7, at 9: four ticks of 2 ore.
    EXPECT_EQ(bank().wood - ore, 8);
    EXPECT_EQ(flow().workerBehaviours.size(), 3u);

    // The workers now wait 10 s each, which fits into 16 seconds, so a second payment would add 3
    // * 2 = 6 ore. It has to be refused for being the second, not for lack of due ticks.
    flow().BuildingTime(16.5f);  // as if the timer had not noticed yet
    flow().GiveAllMineralsAtPrematureStart();
    EXPECT_EQ(bank().wood - ore, 8) << "a second press pays nothing";
    EXPECT_EQ(flow().buildingTime, 0) << "but still ends the build phase";
    engine().step();
    EXPECT_TRUE(flow().waveActive);
    flow().GiveAllMineralsAtPrematureStart();
    EXPECT_EQ(bank().wood - ore, 8) << "nothing is paid during a wave";
}

TEST_F(MatchFlowTest, TheNextWaveButtonStartsTheWaveEarlyOnlyOnceOffered) {
    startMatch();
    engine().advance(2);
    const int ore = bank().wood;
    // Hidden, the button takes no tap: its place over the lane is not a secret start.
    EXPECT_EQ(run("tap-object /Main UI/NextWaveBtn"), (Json{{"ok", true}}));
    EXPECT_FALSE(flow().waveActive);
    EXPECT_EQ(run("swipe down"), (Json{{"ok", true}}));
    // The button needs some time after the swipe before it can be tapped.
    engine().advance(0.5);
    EXPECT_EQ(run("tap-object /Main UI/NextWaveBtn"), (Json{{"ok", true}}));
    EXPECT_TRUE(flow().waveActive);
    // A premature start pays the worker's remaining ticks, so more ore shows that the tap went
    // through the same path as the handler.
    EXPECT_GT(bank().wood, ore);
}

TEST_F(MatchFlowTest, TheBestWaveIsStoredAtWaveStartUnderTheDifficultysKey) {
    const struct {
        float difficulty;
        // A null key means that this difficulty stores nothing. The last case is a single float
        // step above 1.4f, so the difficulty is matched exactly and not within a tolerance.
        const char* key;
    } cases[] = {{1.0f, "normal"}, {1.2f, "hard"},  {1.4f, "impossible"},
                 {1.1f, nullptr},  {0.0f, nullptr}, {1.4000001f, nullptr}};
    for (const auto& c : cases) {
        // Removes the settings file as well, which open() alone would keep. Otherwise a key stored
        // by an earlier case would still be there in the next.
        TearDown();
        open();
        startMatch();
        flow().Difficulty(c.difficulty);
        flow().WaveNumber(4);
        startWaveNow();
        SettingsStore& store = runtime->settings();
        // All three keys are looked at, so a score written under a wrong difficulty is noticed
        // too.
        for (const char* key : {"normal", "hard", "impossible"}) {
            const bool expected = c.key && std::string(key) == c.key;
            EXPECT_EQ(store.hasKey(key), expected) << c.difficulty << " " << key;
            if (expected) {
                EXPECT_EQ(store.getInt(key), 5) << "wave 5 is recorded as it starts";
            }
        }
    }
}

TEST_F(MatchFlowTest, TheBestWaveNeverGoesDown) {
    // The stored best is put in before the match, whose first wave is far below it and must not
    // replace it.
    runtime->settings().setInt("hard", 12);
    startMatch();
    flow().Difficulty(1.2f);
    startWaveNow();
    EXPECT_EQ(runtime->settings().getInt("hard"), 12);
    // Saving directly spares playing up to these waves. An equal wave leaves the 12 as it is, and
    // 13 is the first to raise it.
    flow().WaveNumber(12);
    flow().SaveScores();
    EXPECT_EQ(runtime->settings().getInt("hard"), 12);
    flow().WaveNumber(13);
    flow().SaveScores();
    EXPECT_EQ(runtime->settings().getInt("hard"), 13);
}

class CameraScreensTest : public MatchTest {
protected:
    // Fires the camera's trigger and then sets the move time, during which the panels follow the
    // screen. The 1.6 s advanced outlast the 1.5 s set, so the camera has arrived when this
    // returns.
    void moveCamera(const char* trigger) {
        animator("/Main Camera").setTrigger(trigger);
        flow().CameraMoveTime(1.5f);
        engine().advance(1.6);
    }
    bool param(const std::string& path, const char* name) { return animator(path).getBool(name); }
};

// Each swipe starts from the screen the last one reached, so the order is part of the test: build
// to worker and back, up to the king and back, then left to the multiplayer screen and back.
TEST_F(CameraScreensTest, EachScreenShowsItsOwnPanels) {
    startMatch();
    engine().advance(1.1);
    const std::string overlay = "/Main UI/Build Overlay", panel = "/Main UI/SendOverlay/SendPanel",
                      sendButton = "/Main UI/SendOverlay/SendButton",
                      kingButtons = "/Main UI/KingUpgradeBtns",
                      spells = "/Main UI/BuyKingSpellsBtns";
    EXPECT_TRUE(param(overlay, "Buildmode"));
    EXPECT_FALSE(param(panel, "WorkerScreen"));
    EXPECT_FALSE(object("/Main UI/NoMultiplayerWindow").activeSelf());

    moveCamera("SwipeRight");
    EXPECT_EQ(object("/Main Camera").transform().position(), flow().workerCameraPos);
    EXPECT_FALSE(param(overlay, "Buildmode")) << "building only on the build screen";
    EXPECT_TRUE(param(panel, "WorkerScreen"));
    EXPECT_TRUE(param(sendButton, "WorkerScreen"));
    // No wave has started yet, so the send panel's wave number is still 0.
    EXPECT_EQ(animator(panel).getInteger("Wave"), 0);

    moveCamera("SwipeLeft");
    EXPECT_TRUE(param(overlay, "Buildmode"));
    EXPECT_FALSE(param(panel, "WorkerScreen"));
    EXPECT_FALSE(param(sendButton, "WorkerScreen"));

    moveCamera("SwipeUp");
    EXPECT_TRUE(param(kingButtons, "KingScreen"));
    EXPECT_TRUE(param(spells, "KingScreen"));
    moveCamera("SwipeDown");
    EXPECT_FALSE(param(kingButtons, "KingScreen"));

    moveCamera("SwipeLeft");
    // In a match without an opponent this window takes the place of the multiplayer info, which
    // stays hidden.
    EXPECT_TRUE(object("/Main UI/NoMultiplayerWindow").activeSelf());
    EXPECT_FALSE(object("/Main UI/MultiplayerInfo").activeSelf());
    moveCamera("SwipeRight");
    EXPECT_FALSE(object("/Main UI/NoMultiplayerWindow").activeSelf());
}

TEST_F(CameraScreensTest, TheRoutineSleepsUntilTheCameraMovesAgain) {
    startMatch();
    engine().advance(1.1);
    // A wrong value on purpose: on the build screen an awake routine would set it back to true, so
    // false surviving for a second shows that it sleeps.
    animator("/Main UI/Build Overlay").setBool("Buildmode", false);
    engine().advance(1);
    EXPECT_FALSE(param("/Main UI/Build Overlay", "Buildmode")) << "asleep: nothing rewritten";
    // Any time left to move wakes the routine, and the next step already writes the panel again.
    flow().CameraMoveTime(0.5f);
    engine().step();
    EXPECT_TRUE(param("/Main UI/Build Overlay", "Buildmode"));
}

TEST_F(CameraScreensTest, ASwipeDownOnTheBuildScreenShowsTheNextWaveButtonUntilTheCameraLeaves) {
    startMatch();
    engine().advance(1.1);
    EXPECT_FALSE(param("/Main UI/NextWaveBtn", "Activate"));
    // The request and the move time belong together: the routine reads the swipe only while it is
    // awake.
    flow().NextWaveSwipe(true);
    flow().CameraMoveTime(1.5f);
    engine().step();
    EXPECT_TRUE(param("/Main UI/NextWaveBtn", "Activate"));
    // The request is used up in the step that shows the button, so what keeps the button on
    // afterwards is the animator's own flag.
    EXPECT_FALSE(flow().NextWaveSwipe()) << "the swipe lasts one step";
    // Longer than the 1.5 s set above, so the routine has finished, and its end must not hide the
    // button. Only leaving for another screen does.
    engine().advance(1.6);
    EXPECT_TRUE(param("/Main UI/NextWaveBtn", "Activate")) << "it stays on";
    moveCamera("SwipeUp");
    EXPECT_FALSE(param("/Main UI/NextWaveBtn", "Activate"));
}

}  // namespace
}  // namespace kw::test
