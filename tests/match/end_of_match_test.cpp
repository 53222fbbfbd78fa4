// A single-player match played to its end with the player's own taps and drags: the minions of
// a real wave kill the King, and the end window sums up that match and pays its diamonds.
#include "shop_fixture.h"

#include "platform/settings/settings_store.h"

namespace kw::test {
namespace {

constexpr const char* kGameOverWindow = "/Main UI/GameOverSinglePlayer";

class EndOfMatchTest : public ShopTest {
protected:
    std::string row(const char* name) {
        return textOf(fmt::format("{}/{}/Value", kGameOverWindow, name));
    }
    int rowNumber(const char* name) { return std::stoi(row(name)); }
    SettingsStore& store() { return engine().settings(); }

    // The match scene opens on a later wave as its debug start values allow, so that the
    // wave that kills the King is worth diamonds; everything after that is the player's input.
    void setUpFromWave(int wave, const char* difficultyButton) {
        ASSERT_EQ(run(fmt::format("set Debug.DebugScript.StartWave {}", wave)), ok());
        tap(fmt::format("/Main UI/StartGameMenu/DifficultyChooser/{}", difficultyButton));
        tap("/Main UI/StartGameMenu/TeamChooser/Humans");
        engine().advance(1);
        ASSERT_EQ(flow().WaveNumber(), wave) << "the debug start values have been applied";
    }
    // A defender on the grid, bought by dragging the first card onto a slot.
    void placeCheapestUnit() {
        ASSERT_EQ(
            run("drag-object \"/Main UI/Build Overlay/Cards/Fronts/0/Card\" /BuildGrid/Slot4"),
            ok());
        ASSERT_EQ(object("/BuildGrid/Slot4").childCount(), 1) << message();
    }
    void startWaveNow() {
        ASSERT_EQ(run("swipe down"), ok());
        engine().advance(0.5);
        tap("/Main UI/NextWaveBtn");
        ASSERT_TRUE(flow().waveActive);
    }
    // The King starts the wave nearly dead, so that the loss does not hang on the balance of
    // the roster against the wave.
    void woundTheKing() { king().Hitpoint(60.0f); }
    // Game time runs until the King has fallen; bounded, as a King that never dies is a fault.
    void playUntilTheKingDies() {
        for (int i = 0; i < 120 && !object(kGameOverWindow).activeSelf(); ++i)
            engine().advance(2);
        ASSERT_TRUE(object(kGameOverWindow).activeSelf())
            << "the King still stands after four minutes";
        ASSERT_LE(king().Hitpoint(), 0.0f);
    }
    static Json ok() { return {{"ok", true}}; }
};

TEST_F(EndOfMatchTest, TheEndWindowSumsUpTheLostMatchAndPaysItsDiamondsByDifficulty) {
    // The reward of dying in wave 7: two base diamonds times the difficulty's multiplier.
    const struct {
        const char* button;
        const char* multiplier;
        int total;
        const char* bestKey;
        const char* uploadKey;
        const char* timerKey;
    } cases[] = {
        {"Normal", "Normal: 1", 2, "BestNormal", "Normal", "NormalTimer"},
        {"Hard", "Hard: 1.5", 3, "BestHard", "Hard", "HardTimer"},
        {"Impossible", "Impossible: 3", 6, "BestImpossible", "Impossible", "ImpossibleTimer"},
    };
    int buffered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        open();
        setUpFromWave(6, c.button);
        placeCheapestUnit();
        woundTheKing();
        startWaveNow();
        const int wave = flow().WaveNumber();
        ASSERT_EQ(wave, 7);
        playUntilTheKingDies();

        EXPECT_EQ(rowNumber("Level"), wave);
        EXPECT_EQ(row("Multiplier"), c.multiplier);
        EXPECT_EQ(row("BaseDiamonds"), "2");
        EXPECT_EQ(rowNumber("TotalDiamonds"), c.total);

        // Every minion of the wave is either dead or still standing; those standing when the
        // King fell count as leaked, beside those the King himself struck down.
        const int spawned = MinionSpawner::wave[wave - 1].amount;
        const int alive = bank().MinionsLeft();
        EXPECT_EQ(rowNumber("Killed"), flow().EnemiesKilled());
        EXPECT_EQ(flow().EnemiesKilled() + alive, spawned);
        EXPECT_EQ(rowNumber("Leaked"), alive + flow().EnemiesLeaked());
        EXPECT_GT(alive, 0) << "the King fell to minions still alive";
        EXPECT_EQ(rowNumber("Ores"), flow().OreCollected());
        EXPECT_GT(rowNumber("Ores"), 0) << "the free worker mined during the match";

        // Offline, the reward waits in the buffer, added to that of the match before.
        buffered += c.total;
        EXPECT_EQ(store().getInt("diamondsBuffer"), buffered);
        EXPECT_EQ(store().getInt(c.bestKey), wave);
        EXPECT_EQ(store().getInt(c.uploadKey), wave);
        EXPECT_FLOAT_EQ(store().getFloat(c.timerKey), flow().gameTime);
        EXPECT_GT(flow().gameTime, 0.0f);
        EXPECT_EQ(engine().clock().timeScale, 0.0f) << "the lost match stands still";
    }
}

TEST_F(EndOfMatchTest, DyingBeforeTheFifthWaveShowsNoDiamondsAndTheWindowLeadsToTheMainMenu) {
    setUpFromWave(3, "Normal");
    woundTheKing();
    startWaveNow();
    playUntilTheKingDies();
    EXPECT_EQ(row("Level"), "4");
    EXPECT_EQ(row("BaseDiamonds"), "0");
    EXPECT_EQ(row("TotalDiamonds"), "0");
    EXPECT_EQ(store().getInt("diamondsBuffer"), 0);
    EXPECT_EQ(store().getInt("BestNormal"), 4);

    // The menu button and the back key leave the end window up and the match frozen.
    tap("/Main UI/ResourcePanel/SettingsButton");
    ASSERT_EQ(run("key Escape"), ok());
    EXPECT_FALSE(object("/Main UI/InGameMenu").activeSelf());
    EXPECT_TRUE(object(kGameOverWindow).activeSelf());
    EXPECT_EQ(engine().clock().timeScale, 0.0f);

    tap(std::string(kGameOverWindow) + "/MainMenu");
    engine().advance(0.5);
    EXPECT_NE(engine().find("StartGameMenu"), nullptr);
    EXPECT_EQ(engine().find("GameFlow"), nullptr) << "the match scene is gone";
}

TEST_F(EndOfMatchTest, TheKingStrikesDownARangedMinionThatReachedHim) {
    // Minions reach the King from further than their range; the one of the wave table that
    // shoots from furthest stands where it hits the King and must still be within his reach.
    const GameObject* longest = nullptr;
    for (const auto& w : MinionSpawner::wave)
        if (const GameObject* t = w.minion.get())
            if (!longest || t->getComponent<BaseBehaviour>()->attackRange >
                                longest->getComponent<BaseBehaviour>()->attackRange)
                longest = t;
    ASSERT_NE(longest, nullptr);
    const int range = longest->getComponent<BaseBehaviour>()->attackRange;
    tap("/Main UI/StartGameMenu/DifficultyChooser/Normal");
    tap("/Main UI/StartGameMenu/TeamChooser/Humans");
    engine().advance(1);

    // Put where it stops to shoot: a little inside its reach of the King.
    const glm::vec3 at = king().gameObject().transform().position() +
                         glm::vec3(0, 0, -static_cast<float>(range) - 5.0f);
    Ref<BaseBehaviour> minion =
        engine()
            .instantiate(*longest, at, glm::quat(1, 0, 0, 0), &object("/MinionsAlive"))
            .getComponent<BaseBehaviour>();
    bank().UpdateMinionsLeft(1);
    for (int i = 0; i < 60 && minion && minion->Hitpoint() > 0; ++i)
        engine().advance(0.5);
    EXPECT_TRUE(!minion || minion->Hitpoint() <= 0)
        << longest->name() << " shoots the King unanswered";
    EXPECT_EQ(flow().EnemiesKilled(), 1);
    EXPECT_EQ(flow().EnemiesLeaked(), 1) << "a minion the King kills has leaked";
    EXPECT_GT(king().Hitpoint(), 0.0f);
}

}  // namespace
}  // namespace kw::test
