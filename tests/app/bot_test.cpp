// The console's computer player: short matches on the game's own content, checked against the
// state the match is left in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/console/bot.h"
#include "app/console/console.h"
#include "common/unit_roles.h"
#include "match/king_upgrades.h"
#include "match/legionnaire_list.h"
#include "match/resource_handler.h"
#include "match/slot.h"
#include "tests/menus/game_scene_fixture.h"
#include "units/base_behaviour.h"

namespace kw {
namespace {

// Each test plays a match through play() and then compares the JSON report with the objects the
// match left loaded. The helpers look these objects up on each call, so they read whichever match
// is loaded at that moment.
class BotTest : public test::GameSceneTest {
protected:
    // A fresh game, then the console's bot command; the match stays loaded for inspection.
    // `before` are console commands run first (settings the player already has).
    Json play(const std::string& options, const std::vector<std::string>& before = {}) {
        // The game is opened first so that the settings commands act on the game the bot then
        // plays in. A refused setting is recorded as a failure, but the match is still played.
        openGame();
        for (const std::string& command : before)
            EXPECT_FALSE(run(command).contains("error")) << command;
        return run("bot " + options);
    }

    ResourceHandler& bank() {
        // Neither the panel nor its component is checked for null, so call this after a play()
        // that loaded the match.
        return *object("/Main UI/ResourcePanel").getComponent<ResourceHandler>();
    }
    // The legionnaires standing on the grid the player builds on.
    std::vector<GameObject*> placed() {
        // Goes down two levels, from the grid to its slots and from each slot to what stands on
        // it. An object waiting to be destroyed still hangs under its slot, so it has to be
        // skipped by hand.
        std::vector<GameObject*> out;
        GameObject* grid = engine().findWithTag("buildGrid");
        EXPECT_NE(grid, nullptr);
        // A missing grid has already failed the test above; the check here makes the result an
        // empty list instead of a crash.
        for (int i = 0; grid && i < grid->childCount(); ++i) {
            GameObject* s = grid->child(i);
            for (int j = 0; s->getComponent<Slot>() && j < s->childCount(); ++j)
                if (!s->child(j)->isPendingDestroy() && s->child(j)->compareTag(kLegionnaireTag))
                    out.push_back(s->child(j));
        }
        return out;
    }
    // Adds up what the slots say they are worth, to be held against the bank's networth. Without a
    // grid the sum is 0 and no failure is recorded here, unlike in placed().
    int gridWorth() {
        int worth = 0;
        GameObject* grid = engine().findWithTag("buildGrid");
        for (int i = 0; grid && i < grid->childCount(); ++i)
            if (Slot* s = grid->child(i)->getComponent<Slot>())
                worth += s->totalWorth;
        return worth;
    }
};

TEST_F(BotTest, AShortMatchPlaysItsWavesAndBuysWhatItReports) {
    Json r = play("difficulty=Normal team=Humans strategy=sensible waves=3 seed=4");
    // An error answer carries no report, so the test stops here before reading fields out of it.
    ASSERT_FALSE(r.contains("error")) << r.dump();
    for (const char* key : {"difficulty", "team", "strategy", "seed", "wave", "survived",
                            "timedOut", "matchTime", "goldByPhase", "purchases"})
        EXPECT_TRUE(r.contains(key)) << key;
    const Json& p = r["purchases"];
    for (const char* key : {"units", "unitsByName", "upgrades", "sells", "workers",
                            "workerUpgrades", "kingUpgrades", "spells", "mercenaries"})
        EXPECT_TRUE(p.contains(key)) << key;
    EXPECT_EQ(r["difficulty"], "Normal");
    EXPECT_EQ(r["team"], "Humans");
    EXPECT_EQ(r["strategy"], "sensible");
    EXPECT_EQ(r["seed"], 4);
    // The King may fall before the third wave, so this is a lower bound; the exact wave is checked
    // below for a match that was survived.
    EXPECT_GE(r["wave"].get<int>(), 2);
    EXPECT_GT(r["matchTime"].get<double>(), 0.0);

    // What the report says was bought is what the match holds.
    const int units = p["units"];
    const int sells = p["sells"];
    EXPECT_GT(units, 0);
    // The counts per name must add up to the total: two of one unit and three of another need
    // units to be 5.
    int byName = 0;
    for (const auto& [name, count] : p["unitsByName"].items())
        byName += count.get<int>();
    EXPECT_EQ(byName, units);
    // A lost match can end at an earlier wave, so the exact wave, the grid and the number of build
    // phases are compared for a survived one. There, 9 units bought and 2 sold must leave 7
    // standing.
    if (r["survived"].get<bool>()) {
        EXPECT_EQ(r["wave"], 3);
        EXPECT_EQ(static_cast<int>(placed().size()), units - sells);
        EXPECT_EQ(gridWorth(), bank().networth);
        EXPECT_EQ(r["goldByPhase"].size(), 3u);  // the build phases before waves 1 to 3
    }
    EXPECT_EQ(bank().workers, 1 + p["workers"].get<int>());  // the first worker is free
    auto& king = *object("KingOverlay").getComponent<KingUpgrades>();
    // Three separate counters on the King stand against one number in the report: 2, 1 and 0
    // increases must be reported as 3.
    EXPECT_EQ(king.dmgIncreases + king.hitpointsIncreases + king.hpregIncreases,
              p["kingUpgrades"].get<int>());
    // The match keeps a flag and the report a count, so a bought spell must be counted exactly
    // once; a count of 2 would not match.
    EXPECT_EQ(king.boughtSpell, p["spells"].get<int>() == 1);
    EXPECT_GE(bank().gold, 0) << "the bot spent gold it did not have";
    EXPECT_GE(bank().wood, 0) << "the bot spent ore it did not have";
}

TEST_F(BotTest, TheSameSeedPlaysTheSameMatch) {
    const std::string options = "team=Orcs waves=2 seed=11";
    Json first = play(options);
    ASSERT_FALSE(first.contains("error")) << first.dump();
    // play() opens the game anew, so the second match inherits nothing from the loaded first one.
    // Comparing the dumped text covers every field of the report, the match time included, with no
    // tolerance.
    EXPECT_EQ(play(options).dump(), first.dump());
}

TEST_F(BotTest, CheapestBuysOnlyTheCheapestCard) {
    Json r = play("team=Nature strategy=cheapest waves=2 seed=3");
    ASSERT_FALSE(r.contains("error")) << r.dump();
    // The cheapest card of the team the match shows, whatever the roster.
    auto& overlay = *engine().findWithTag("buildOverlay")->getComponent<LegionnaireList>();
    ASSERT_FALSE(overlay.ActiveTeamList.empty());
    std::string cheapest;
    int lowest = 0;
    for (const Ref<GameObject>& card : overlay.ActiveTeamList) {
        const int price = card->getComponent<BaseBehaviour>()->Price();
        // An empty name marks the first card. The strict comparison keeps the earlier of two equal
        // prices: 20, 15, 15 picks the second card.
        if (cheapest.empty() || price < lowest) {
            cheapest = card->name();
            lowest = price;
        }
    }
    const Json& p = r["purchases"];
    EXPECT_GT(p["units"].get<int>(), 1);
    // The whole map is compared, so a second unit name fails the test just as a wrong count does.
    EXPECT_EQ(p["unitsByName"], (Json{{cheapest, p["units"]}}));
    EXPECT_EQ(p["upgrades"], 0);
    EXPECT_EQ(p["sells"], 0);
    for (GameObject* unit : placed())
        EXPECT_EQ(unit->name(), cheapest);
}

TEST_F(BotTest, TheTeamAndDifficultyChosenAreTheMatchOnes) {
    struct Case {
        const char* options;
        const char* team;
        float difficulty;
    };
    // Random is expected to stay "Random" in both the report and the game flow, not to turn into
    // the name of a team.
    const Case cases[] = {{"team=Undead difficulty=Hard waves=1", "Undead", 1.2f},
                          {"team=Random difficulty=Impossible waves=1", "Random", 1.4f}};
    for (const Case& c : cases) {
        Json r = play(c.options);
        ASSERT_FALSE(r.contains("error")) << c.options << " -> " << r.dump();
        EXPECT_EQ(r["team"], c.team);
        Json flow = run("get /GameFlow.GameFlowScript.currentTeam");
        EXPECT_EQ(flow["value"], c.team) << c.options;
        Json level = run("get /GameFlow.GameFlowScript.difficulty");
        EXPECT_FLOAT_EQ(level["value"].get<float>(), c.difficulty) << c.options;
        EXPECT_GE(r["wave"].get<int>(), 1) << c.options;
    }
}

TEST_F(BotTest, TheTeamsItBorrowsAreGivenBackToTheSettings) {
    // The bot plays a team the player does not own; afterwards the store says what it said.
    Json r = play("team=Orcs waves=1", {"pref set OrcOwned 0", "pref set UndeadOwned 1"});
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(r["team"], "Orcs");
    EXPECT_EQ(run("pref get OrcOwned")["value"], 0);
    EXPECT_EQ(run("pref get UndeadOwned")["value"], 1);
    // These keys were not set before the match, so they must read null again; a 0 left behind
    // would be a change too.
    for (const char* key : {"NatureOwned", "ProphetOwned", "RandomOwned"})
        EXPECT_TRUE(run(fmt::format("pref get {}", key))["value"].is_null()) << key;
}

TEST_F(BotTest, OptionsItCannotUseAreErrors) {
    // Each entry is wrong in one way: unknown names, a negative wave cap, a seed that is no
    // number, zero frames, an unknown key and a word without a value.
    for (const char* options : {"team=Nobody", "difficulty=Easy", "strategy=all", "waves=-1",
                                "seed=x", "frames=0", "colour=red", "team"}) {
        Json r = play(options);
        EXPECT_TRUE(r.contains("error")) << options << " -> " << r.dump();
    }
    EXPECT_EQ(parseBotOptions({"waves=7", "strategy=cheapest"}).waveCap, 7);
    EXPECT_EQ(parseBotOptions({"waves=7", "strategy=cheapest"}).strategy, "cheapest");
}

TEST(BotProcessTest, TheShorthandPrintsOneReportLine) {
    // The process id in the name keeps test processes running side by side from sharing a settings
    // file.
    auto settings =
        std::filesystem::temp_directory_path() / fmt::format("kw-bot-process-{}.json", ::getpid());
    std::string command = fmt::format(
        "'{}' --bot --team Orcs --strategy cheapest --waves 1 --seed 9 --content '{}' "
        "--settings '{}' 2>/dev/null",
        KW_CONSOLE_BIN, KW_TEST_CONTENT_DIR, settings.string());
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        EXPECT_EQ(::pclose(pipe), 0);
    }
    std::filesystem::remove(settings);
    ASSERT_FALSE(out.empty());
    // The first line break must be the last character, which means exactly one line. For an empty
    // text both sides would be the same huge number, so emptiness is ruled out before this.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    // The false turns exceptions off: text that is not JSON comes back as a discarded value, which
    // the next line tests.
    Json r = Json::parse(out, nullptr, false);
    ASSERT_FALSE(r.is_discarded()) << out;
    EXPECT_EQ(r["team"], "Orcs");
    EXPECT_EQ(r["strategy"], "cheapest");
    EXPECT_EQ(r["seed"], 9);
    EXPECT_GE(r["wave"].get<int>(), 1);
}

}  // namespace
}  // namespace kw
