// Unit roles, difficulty values and their keys, and team names.
#include <string>

#include <gtest/gtest.h>

#include "common/difficulty.h"
#include "common/teams.h"
#include "common/unit_roles.h"

namespace kw {
namespace {

// Roles are matched on the whole string with its case. "King (1)" would pass a prefix test, so it
// guards against one.
TEST(UnitRoles, TagsAndKingName) {
    EXPECT_TRUE(isLegionnaire("Legionnaire"));
    EXPECT_FALSE(isLegionnaire("Minion"));
    EXPECT_FALSE(isLegionnaire("legionnaire"));
    EXPECT_TRUE(isMinion("Minion"));
    EXPECT_FALSE(isMinion(""));
    EXPECT_TRUE(isKing("King"));
    EXPECT_FALSE(isKing("King (1)"));
}

// Difficulty arrives as a float from setup, from a challenge text or from scene data; each path
// must land on exactly the value the match compares with.
TEST(Difficulty, ValuesFromEveryPathCompareExactly) {
    EXPECT_EQ(difficultyLevel(1.0f), DifficultyLevel::Normal);
    // Parsing "1.2" and narrowing the double 1.4 both round to the nearest float, the same one the
    // literals 1.2f and 1.4f give. That is why an exact comparison can work for all three paths.
    EXPECT_EQ(difficultyLevel(std::stof("1.2")), DifficultyLevel::Hard);
    EXPECT_EQ(difficultyLevel(static_cast<float>(1.4)), DifficultyLevel::Impossible);
    EXPECT_FALSE(difficultyLevel(0.0f).has_value());
    EXPECT_FALSE(difficultyLevel(1.3f).has_value());
    // Near 1.2 neighbouring floats are about 1.2e-7 apart, so this value is some eight steps away.
    // A lookup with a tolerance would wrongly accept it.
    EXPECT_FALSE(difficultyLevel(1.2f + 1e-6f).has_value());
    for (auto level :
         {DifficultyLevel::Normal, DifficultyLevel::Hard, DifficultyLevel::Impossible}) {
        EXPECT_EQ(difficultyLevel(difficultyValue(level)), level);
    }
}

TEST(Difficulty, NamesAndSettingsKeys) {
    // The three keys follow different patterns: for Hard they are "hard", "BestHard" and
    // "HardTimer". They are spelled out in full because a setting stored under one spelling is not
    // found under another.
    struct Case {
        DifficultyLevel level;
        std::string_view name, bestWave, best, timer;
    };
    const Case cases[] = {
        {DifficultyLevel::Normal, "Normal", "normal", "BestNormal", "NormalTimer"},
        {DifficultyLevel::Hard, "Hard", "hard", "BestHard", "HardTimer"},
        {DifficultyLevel::Impossible, "Impossible", "impossible", "BestImpossible",
         "ImpossibleTimer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(difficultyName(c.level), c.name);
        EXPECT_EQ(difficultyBestWaveKey(c.level), c.bestWave);
        EXPECT_EQ(difficultyBestKey(c.level), c.best);
        EXPECT_EQ(difficultyTimerKey(c.level), c.timer);
    }
}

TEST(Teams, NamesAndOwnedKeys) {
    for (auto team : {"Human", "Orc", "Nature", "Undead", "Random", "Prophet"}) {
        EXPECT_TRUE(isTeamName(team)) << team;
    }
    // The placeholder shown before a choice must not count as a team.
    EXPECT_FALSE(isTeamName(kTeamNotYetChosen));
    EXPECT_EQ(kTeamNotYetChosen, "Not yet chosen");
    EXPECT_FALSE(isTeamName("orc"));
    EXPECT_EQ(teamOwnedKey("Orc"), "OrcOwned");
    EXPECT_EQ(teamOwnedKey("Nature"), "NatureOwned");
    EXPECT_EQ(teamOwnedKey("Undead"), "UndeadOwned");
    EXPECT_EQ(teamOwnedKey("Prophet"), "ProphetOwned");
    EXPECT_EQ(teamOwnedKey("Random"), "RandomOwned");
    // Human is a valid team name yet has no owned key, so an empty result does not mean that the
    // name is unknown.
    EXPECT_EQ(teamOwnedKey("Human"), "");
    EXPECT_EQ(teamOwnedKey("Not yet chosen"), "");
}

}  // namespace
}  // namespace kw
