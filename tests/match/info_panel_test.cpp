// The info panel: what a tapped unit shows, its refresh, the type tooltips and the next wave.
#include "build_fixture.h"
#include "match/minion_spawner.h"

namespace kw::test {
namespace {

// Taps units, cards and panel rows, then checks the texts, images and active objects that result.
// row and nextRow build the paths of the two views, the unit's stats and the next wave, and
// militia() supplies a placed unit whose fields a test can overwrite. The panel works in layers: a
// type explanation covers the view it was opened from, updateStats or updateWave marks which one
// that was, and a tap on the ground goes back one layer before it closes the panel.
class InfoPanelTest : public PracticeBuildTest {
protected:
    static std::string row(int i, const std::string& child) {
        return fmt::format("/Main UI/InfoPanel/Slots/Row{}/{}", i, child);
    }
    static std::string nextRow(int i) {
        return fmt::format("/Main UI/InfoPanel/NextWaveTooltip/Row{}", i);
    }
    bool shown(const std::string& path) { return object(path).activeSelf(); }
    bool panelMode() { return animator("/Main UI/InfoPanel").getBool("panelmode"); }
    float panelAlpha() { return object("/Main UI/InfoPanel").getComponent<WidgetGroup>()->alpha; }
    // A placed Militia, the unit the panel shows in most tests.
    BaseBehaviour& militia() {
        startBuilding();
        return *place(0, 1).getComponent<BaseBehaviour>();
    }
};

TEST_F(InfoPanelTest, ATappedUnitShowsItsStatsAsThePanelWritesThem) {
    struct Case {
        int attackRange;
        float hitpoint, maxHitPoint, baseDamage, bonusDamage, attackSpeed, multiplier;
        std::string range, health, damage, speed;
        bool ranged;
    };
    // Range 10 still counts as melee and 11 as ranged. Health and damage are cut, not rounded:
    // 99.7 shows 99, 0.4 shows 0, and 12.9 with a 3.7 bonus shows 12 + 3. Speed is attackSpeed
    // times the multiplier, so 1 × 0.5 gives 0.5, with at most two decimals and no trailing zeros:
    // 0.333 shows 0.33.
    const Case cases[] = {
        {10, 99.7f, 150, 12.9f, 3.7f, 1.5f, 1, "Range:    Melee", "99 / 150", "12 + 3",
         "Attack Speed: 1.5", false},
        {11, 150, 150, 8, 0, 1.15f, 1, "Range: 11", "150 / 150", "8 + 0", "Attack Speed: 1.15",
         true},
        {2, 0.4f, 10, 1, 0, 1, 0.5f, "Range:    Melee", "0 / 10", "1 + 0", "Attack Speed: 0.5",
         false},
        {14, 10, 10, 1, 0, 0.333f, 1, "Range: 14", "10 / 10", "1 + 0", "Attack Speed: 0.33", true},
        {2, 10, 10, 1, 0, 1, 1, "Range:    Melee", "10 / 10", "1 + 0", "Attack Speed: 1", false},
    };
    BaseBehaviour& unit = militia();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range + " " + c.speed);
        unit.attackRange = c.attackRange;
        unit.hitpoint = c.hitpoint;
        unit.maxHitPoint = c.maxHitPoint;
        unit.baseDamage = c.baseDamage;
        unit.bonusDamage = c.bonusDamage;
        unit.attackSpeed = c.attackSpeed;
        unit.bonusAttackSpeedMultiplier = c.multiplier;
        // Closing the panel first makes the next tap open it afresh, so the changed fields are
        // read at once instead of at the next half-second refresh.
        tapGround();
        tap(unit.gameObject().path());
        ASSERT_EQ(panel().ClickedTarget(), &unit);
        EXPECT_EQ(textOf(row(7, "AttackRangeText")), c.range);
        EXPECT_EQ(textOf(row(2, "HealthText")), c.health);
        EXPECT_EQ(textOf(row(1, "DamageText")), c.damage);
        EXPECT_EQ(textOf(row(5, "AttackSpeedText")), c.speed);
        EXPECT_EQ(shown(row(1, "DamageRangeImage")), c.ranged);
        EXPECT_EQ(shown(row(1, "DamageMeleeImage")), !c.ranged);
    }
    EXPECT_EQ(textOf(row(0, "UnitNameText")), "Practice Militia");
    EXPECT_EQ(image(row(0, "UnitImage")).sprite.name, "sword");
    EXPECT_EQ(textOf(row(3, "DamageTypeText")), "Normal");
    EXPECT_EQ(textOf(row(4, "ArmorTypeText")), "Medium");
    EXPECT_EQ(image(row(3, "DamageTypeImage")).sprite, panel().normalDamage);
    EXPECT_EQ(image(row(4, "ArmorTypeImage")).sprite, panel().mediumArmor);
    EXPECT_EQ(textOf(row(6, "AbilityTitle")), "No Ability");
    EXPECT_EQ(image(row(6, "AbilityImage")).sprite, panel().noAbilityImage);
    EXPECT_TRUE(shown("/Main UI/InfoPanel/Slots"));
    EXPECT_TRUE(panelMode());
}

TEST_F(InfoPanelTest, ACardShowsItsUnitsAbility) {
    startBuilding();
    // This unit is not placed on the grid, yet tapping its card fills the same rows as tapping a
    // placed one, here with a real ability in place of No Ability.
    tapCard(2);  // Practice Priest
    EXPECT_EQ(textOf(row(0, "UnitNameText")), "Practice Priest");
    EXPECT_EQ(textOf(row(6, "AbilityTitle")), "Heal");
    EXPECT_EQ(textOf(row(6, "AbilityText")), "Heals a wounded ally.");
    EXPECT_EQ(image(row(6, "AbilityImage")).sprite.name, "heart");
    EXPECT_EQ(textOf(row(4, "ArmorTypeText")), "Unarmored");
    EXPECT_EQ(textOf(row(3, "DamageTypeText")), "Magic");
}

// The shown unit is read again every half second of real time, also while the game is paused.
TEST_F(InfoPanelTest, TheShownUnitIsRefreshedTwiceASecondEvenWhenPaused) {
    BaseBehaviour& unit = militia();
    tap(unit.gameObject().path());
    ASSERT_EQ(textOf(row(2, "HealthText")), "220 / 220");
    // Time scale 0 stops game time while steps still count real time. One step must show the old
    // text; 31 more make 32 steps, at 60 a second about 0.53 s, just past the half second.
    engine().clock().timeScale = 0;
    unit.hitpoint = 120.5f;
    unit.bonusDamage = 4;
    engine().step();
    EXPECT_EQ(textOf(row(2, "HealthText")), "220 / 220") << "not before the half second";
    for (int f = 0; f < 31; ++f)
        engine().step();
    EXPECT_EQ(textOf(row(2, "HealthText")), "120 / 220");
    EXPECT_EQ(textOf(row(1, "DamageText")), "12 + 4");
}

TEST_F(InfoPanelTest, ARandomPlaceholderCardShowsQuestionMarks) {
    pick("ChangeToRandomTeam");
    startMatch();
    engine().step();
    // Cards count from 0 and tiers from 1, so card 3 is tier 4. For such a placeholder the type
    // pictures fall back to noAbilityImage, the ability text stays empty and the melee picture is
    // the default.
    tapCard(3);
    EXPECT_EQ(textOf(row(0, "UnitNameText")), "Random tier 4");
    for (const std::string& path :
         {row(3, "DamageTypeText"), row(4, "ArmorTypeText"), row(6, "AbilityTitle"),
          row(2, "HealthText"), row(1, "DamageText"), row(5, "AttackSpeedText"),
          row(7, "AttackRangeText")})
        EXPECT_EQ(textOf(path), "???") << path;
    EXPECT_EQ(textOf(row(6, "AbilityText")), "");
    EXPECT_EQ(image(row(3, "DamageTypeImage")).sprite, panel().noAbilityImage);
    EXPECT_EQ(image(row(4, "ArmorTypeImage")).sprite, panel().noAbilityImage);
    EXPECT_TRUE(shown(row(1, "DamageMeleeImage")));
    EXPECT_FALSE(shown(row(1, "DamageRangeImage")));
}

TEST_F(InfoPanelTest, TappingTheGroundOrTheUnitDyingClosesThePanel) {
    for (bool dies : {false, true}) {
        SCOPED_TRACE(dies ? "dies" : "ground");
        open();
        BaseBehaviour& unit = militia();
        tap(unit.gameObject().path());
        ASSERT_TRUE(panel().statsUpdate);
        if (dies) {
            // The blow far exceeds the Militia's 220 hit points, and the step lets the panel
            // notice the death. Both ways must leave the same closed panel; they differ in
            // updateListActive, which the ground tap clears and a death leaves on.
            unit.OnDamage(DamageType::Chaos, 10000, nullptr);
            engine().step();
        } else {
            tapGround();
        }
        EXPECT_FALSE(panel().statsUpdate);
        EXPECT_FALSE(shown("/Main UI/InfoPanel/Slots"));
        EXPECT_FALSE(panelMode());
        EXPECT_EQ(panelAlpha(), 0.0f);
        // Only a tap outside sends the overlay back to the team cards.
        EXPECT_EQ(overlay().updateListActive, dies);
    }
}

TEST_F(InfoPanelTest, AnotherUnitDyingLeavesThePanelOpen) {
    // Two units stand on different slots and the panel shows the first. A death may close the
    // panel only when it is that of the clicked target.
    BaseBehaviour& shownUnit = militia();
    BaseBehaviour& other = *place(1, 2).getComponent<BaseBehaviour>();
    tap(shownUnit.gameObject().path());
    other.OnDamage(DamageType::Chaos, 10000, nullptr);
    engine().step();
    EXPECT_TRUE(panel().statsUpdate);
    EXPECT_EQ(panel().ClickedTarget(), &shownUnit);
}

// Each type opens its own explanation: the entries are laid out by type, not by value.
TEST_F(InfoPanelTest, TheTypeRowsOpenTheExplanationOfTheShownType) {
    struct Case {
        const char* type;
        int entry;
        bool armour;
    };
    // Entries 0 to 6 explain armour types and 7 to 11 damage types. The numbers are child
    // positions under TooltipPanel, so reordering those children breaks this table.
    const Case cases[] = {{"Medium", 0, true},       {"Heavy", 1, true},     {"Light", 2, true},
                          {"Fortified", 3, true},    {"Hero", 4, true},      {"Unarmored", 5, true},
                          {"Invulnerable", 6, true}, {"Piercing", 7, false}, {"Normal", 8, false},
                          {"Magic", 9, false},       {"Siege", 10, false},   {"Chaos", 11, false}};
    BaseBehaviour& unit = militia();
    GameObject& tips = object("/Main UI/InfoPanel/TooltipPanel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        if (c.armour)
            unit.armortype = *armorTypeFromName(c.type);
        else
            unit.damagetype = *damageTypeFromName(c.type);
        tap(unit.gameObject().path());
        tap(c.armour ? "/Main UI/InfoPanel/Slots/Row4" : "/Main UI/InfoPanel/Slots/Row3");
        EXPECT_TRUE(tips.activeSelf());
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(tips.child(i)->activeSelf(), i == c.entry) << "entry " << i;
        EXPECT_FALSE(shown("/Main UI/InfoPanel/Slots"));
        // updateStats marks that the explanation lies over the unit's stats. The ground tap clears
        // that mark and brings the stats back rather than closing the panel.
        EXPECT_TRUE(panel().updateStats);
        tapGround();
        EXPECT_FALSE(tips.activeSelf());
        EXPECT_FALSE(tips.child(c.entry)->activeSelf());
        EXPECT_FALSE(panel().updateStats);
        EXPECT_TRUE(shown("/Main UI/InfoPanel/Slots")) << "the stats come back";
    }
}

// The next wave's minion, its count and its strength on the current difficulty; beyond wave 29
// the tooltip keeps showing entry 29.
TEST_F(InfoPanelTest, TheWaveButtonShowsTheNextWaveScaledByDifficulty) {
    struct Case {
        float difficulty;
        int waveNumber;
        int entry;
        std::string health, damage;
    };
    // The wave number is 0 before the first wave, so it indexes the table directly as the next
    // wave, capped at 29: wave 35 still reads entry 29. Strength is the record's value times the
    // difficulty, so 100 and 10 at 1.4 show 140 and 14.
    const Case cases[] = {{1.0f, 0, 0, "100", "10"},
                          {1.2f, 0, 0, "120", "12"},
                          {1.4f, 3, 3, "140", "14"},
                          {1.2f, 29, 29, "120", "12"},
                          {1.2f, 35, 29, "120", "12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("difficulty {} wave {}", c.difficulty, c.waveNumber));
        open();
        startBuilding();
        auto& table = *object("/GameFlow/WaveTable").getComponent<MinionSpawner>();
        GameObject& minion = *table.minions.at(static_cast<size_t>(c.entry));
        auto& record = *minion.getComponent<BaseBehaviour>();
        // Round values are written into the table's own minion, after open() and before the tap,
        // so the expected strength depends on the difficulty alone.
        record.maxHitPoint = 100;
        record.baseDamage = 10;
        flow().Difficulty(c.difficulty);
        flow().WaveNumber(c.waveNumber);
        tap("/Main UI/NextWaveInfoBtn");
        EXPECT_TRUE(shown("/Main UI/InfoPanel/NextWaveTooltip"));
        EXPECT_TRUE(panel().nextWaveTooltipActive);
        EXPECT_TRUE(panelMode());
        EXPECT_EQ(textOf(nextRow(0) + "/NextUnitName"), minion.name());
        EXPECT_EQ(textOf(nextRow(2) + "/NextHealthText"), c.health);
        EXPECT_EQ(textOf(nextRow(1) + "/NextDamageText"), c.damage);
        // The count is shown as the table holds it, without difficulty scaling.
        EXPECT_EQ(textOf(nextRow(5) + "/NextMinionCountText"),
                  fmt::format("{}", table.amount.at(static_cast<size_t>(c.entry))));
        EXPECT_EQ(textOf(nextRow(3) + "/NextDamageTypeText"), damageTypeName(record.damagetype));
        EXPECT_EQ(textOf(nextRow(4) + "/NextArmorTypeText"), armorTypeName(record.armortype));
        // The same limit as in the unit view: a range above 10 counts as ranged.
        EXPECT_EQ(object(nextRow(1) + "/RangedPicture").activeSelf(), record.attackRange > 10);
    }
}

TEST_F(InfoPanelTest, ATypeTooltipOverTheNextWaveGoesBackToIt) {
    startBuilding();
    tap("/Main UI/NextWaveInfoBtn");
    // Row 4 of the next wave opens an armour explanation, and updateWave marks the view beneath
    // it. The first ground tap returns to the wave and the second closes the panel.
    tap(nextRow(4));
    GameObject& tips = object("/Main UI/InfoPanel/TooltipPanel");
    EXPECT_TRUE(tips.activeSelf());
    EXPECT_FALSE(shown("/Main UI/InfoPanel/NextWaveTooltip"));
    EXPECT_TRUE(panel().updateWave);
    tapGround();
    EXPECT_FALSE(tips.activeSelf());
    EXPECT_TRUE(shown("/Main UI/InfoPanel/NextWaveTooltip")) << "back to the next wave";
    EXPECT_TRUE(panel().nextWaveTooltipActive);
    tapGround();
    EXPECT_FALSE(shown("/Main UI/InfoPanel/NextWaveTooltip"));
    EXPECT_FALSE(panel().nextWaveTooltipActive);
    EXPECT_FALSE(panelMode());
}

TEST_F(InfoPanelTest, ABuildPhaseStartClosesTheShownUnit) {
    BaseBehaviour& unit = militia();
    tap(unit.gameObject().path());
    // Checked while the panel is open, so the 0 at the end shows a real change. Starting and
    // finishing a wave leads into a new build phase, which closes the panel without a tap.
    ASSERT_EQ(panelAlpha(), 1.0f);
    startWaveNow();
    finishWave();
    EXPECT_FALSE(panel().statsUpdate);
    EXPECT_FALSE(panelMode());
    EXPECT_EQ(panelAlpha(), 0.0f) << "the panel is closed, whatever rows are switched on";
}

}  // namespace
}  // namespace kw::test
