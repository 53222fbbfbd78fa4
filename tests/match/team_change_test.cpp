// Picking the first team free, changing it for 200 ore, never back, and the Prophet mix.
#include <set>

#include "build_fixture.h"
#include "match/change_team.h"
#include "match/change_team_button.h"

namespace kw::test {
namespace {

using TeamChangeTest = PracticeBuildTest;

// An empty reference becomes "" instead of being skipped, so index i still stands for tier i + 1
// and the size counts empty places too.
std::vector<std::string> namesOf(const std::vector<Ref<GameObject>>& list) {
    std::vector<std::string> out;
    for (const Ref<GameObject>& o : list)
        out.push_back(o ? o->name() : "");
    return out;
}

// Needs the open scene to hold /TeamChanger with a ChangeTeam on it, as neither pointer is checked
// on the way.
ChangeTeam& changer(Engine& e) {
    return *e.findAny("/TeamChanger")->getComponent<ChangeTeam>();
}

TEST_F(TeamChangeTest, TheFirstPickIsFreeSilentAndShowsTheTeam) {
    // Blanking the line first makes the empty message below mean that the pick wrote nothing,
    // whatever text stood there before.
    run("set /Main UI/MessageLine/MainText.Text.text \"\"");
    pick("changeToOrc");
    // 80 is the ore a match starts with, so the 200 of a change was not taken.
    EXPECT_EQ(bank().Wood(), 80);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(flow().currentTeam, "Orc");
    EXPECT_EQ(
        namesOf(overlay().ActiveTeamList),
        (std::vector<std::string>{"Practice Grunt", "Practice Spearthrower", "Practice Raider",
                                  "Practice Shaman", "Practice Berserker", "Practice Warchief"}));
    EXPECT_EQ(overlay().ActiveListInOverlay, overlay().ActiveTeamList);
    EXPECT_EQ(textOf(price(0)), "12");
}

// The operations and what each answers, from a Human start with 250 ore.
TEST_F(TeamChangeTest, AChangeCostsTwoHundredOreAndALeftTeamStaysClosed) {
    struct Step {
        const char* operation;
        std::string message;
        std::string team;
        int ore;
    };
    // The steps share one match, each starting from what the last one left. The order of the
    // checks shows at 50 ore: Human is refused as already played and Orc as already active, though
    // neither could be paid for, so both answers come before the price. Nature passes those two
    // and is the one refused for ore.
    const Step steps[] = {
        {"changeToOrc", "Changed team to Orcs and paid 200 ore", "Orc", 50},
        {"changeToHuman", "Can not change back to a team previously played the same game", "Orc",
         50},
        {"changeToOrc", "Orc team already active", "Orc", 50},
        {"ChangeToNature", "Not Enough Ores", "Orc", 50},
    };
    startBuilding();
    // 80 + 170 = 250 pays for one change and leaves 50, too little for a second.
    bank().AddWood(170);
    ASSERT_EQ(bank().Wood(), 250);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.operation);
        pick(s.operation);
        EXPECT_EQ(message(), s.message);
        EXPECT_EQ(flow().currentTeam, s.team);
        EXPECT_EQ(bank().Wood(), s.ore);
        // The Grunt stays in front after the refusals as well, so a refused change must leave the
        // cards alone and not just the team's name.
        EXPECT_EQ(overlay().ActiveTeamList.front()->name(), "Practice Grunt");
    }
    // 50 + 400 = 450 pays for two changes, leaving 250 and then 50. Nature now succeeds, so its
    // earlier refusal for lack of ore did not close it.
    bank().AddWood(400);
    const Step more[] = {
        {"ChangeToNature", "Changed team to Nature and paid 200 ore", "Nature", 250},
        {"ChangeToUndead", "Changed team to Undead and paid 200 ore", "Undead", 50},
        {"ChangeToUndead", "Undead team already active", "Undead", 50},
    };
    for (const Step& s : more) {
        SCOPED_TRACE(s.operation);
        pick(s.operation);
        EXPECT_EQ(message(), s.message);
        EXPECT_EQ(flow().currentTeam, s.team);
        EXPECT_EQ(bank().Wood(), s.ore);
    }
}

TEST_F(TeamChangeTest, PlacedUnitsStayAndRandomSellsForHalf) {
    startBuilding();
    bank().AddWood(200);
    // Kept as a reference so that the slot can be compared by address after the change: a new copy
    // of the same unit would fail.
    GameObject& militia = place(0, 1);
    pick("ChangeToRandomTeam");
    EXPECT_EQ(message(), "Changed team to Random and paid 200 ore");
    EXPECT_EQ(flow().currentTeam, "Random");
    EXPECT_EQ(overlay().ActiveTeamList.front()->name(), "Random tier 1");
    ASSERT_EQ(unitOn(slot(1)), &militia) << "the grid keeps its units";
    tap(militia.path());
    // Card 5 turns into the sell card once a placed unit is tapped. It offers 5, half of the 10
    // paid for the militia.
    EXPECT_EQ(textOf(price(5)), "5");
    // The first tap asks for confirmation and the second one sells.
    tapCard(5);
    tapCard(5);
    EXPECT_EQ(message(), "Sold Practice Militia for 50% and receveied 5 gold");
    // 50 at the start - 10 for the militia + 5 from the sale = 45.
    EXPECT_EQ(bank().Gold(), 45);
}

TEST_F(TeamChangeTest, ARandomCardBecomesAUnitOfItsTierWhenPlaced) {
    pick("ChangeToRandomTeam");
    startMatch();
    engine().step();
    // Card indices start at 0, so card 1 is the recruit of tier 2.
    dragCardTo(1, slotPath(2));
    // The dragged card is a recruit, and these frames give it time to be replaced by the unit it
    // draws.
    engine().step();
    engine().step();
    GameObject* unit = unitOn(slot(2));
    ASSERT_NE(unit, nullptr);
    // The draw is random, so the second unit of each of the four fixed teams is accepted.
    const std::set<std::string> tier2 = {"Practice Bowman", "Practice Spearthrower",
                                         "Practice Glade Stalker", "Practice Tomb Crawler"};
    EXPECT_TRUE(tier2.count(unit->name())) << unit->name();
    // 50 - 18 = 32. The slot's worth is also 18, the price of the recruit's card, whichever unit
    // was drawn.
    EXPECT_EQ(bank().Gold(), 32);
    EXPECT_EQ(slot(2).totalWorth, 18);
}

// Prophet closes the four fixed teams, costs 200 ore each time and mixes anew; every card is a
// unit of its own tier from one of the four teams.
TEST_F(TeamChangeTest, EveryProphetPickIsANewMixOfTheFourTeams) {
    startBuilding();
    bank().AddWood(520);  // 600 in all
    ChangeTeam& teams = changer(engine());
    // tiers[i] gathers child i of each team's holder, so this relies on the children standing in
    // tier order.
    std::vector<std::set<std::string>> tiers(6);
    for (const auto* list :
         {&teams.HumanTeam, &teams.OrcTeam, &teams.natureTeam, &teams.undeadTeam})
        for (int i = 0; i < 6; ++i)
            tiers[static_cast<size_t>(i)].insert((*list)->child(i)->name());
    // The special unit belongs to the top tier alone; in a lower place it would fail the check
    // below.
    tiers[5].insert("Practice Archmage");

    // Equal mixes fold into one entry, so the final size is 1 only when all three picks came out
    // alike; two alike out of three still pass.
    std::set<std::vector<std::string>> mixes;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        pick("changeToProphet");
        EXPECT_EQ(message(), "Changed team to Prohpet and paid 200 ore");
        EXPECT_EQ(bank().Wood(), 600 - 200 * n);
        EXPECT_EQ(flow().currentTeam, "Prophet");
        const std::vector<std::string> mix = namesOf(overlay().ActiveTeamList);
        ASSERT_EQ(mix.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(tiers[i].count(mix[i])) << "tier " << i << ": " << mix[i];
        mixes.insert(mix);
    }
    EXPECT_GT(mixes.size(), 1u) << "three picks, not one mix";
    // The ore is at 0 after 600 - 3 * 200. The answer is about ore and not "already active", as
    // Prophet may be picked again while it is the current team.
    pick("changeToProphet");
    EXPECT_EQ(message(), "Not Enough Ores");
    // These three were never played here, yet Prophet has closed them. Human is left out because
    // the match began with it.
    for (const char* fixed : {"changeToOrc", "ChangeToNature", "ChangeToUndead"}) {
        pick(fixed);
        EXPECT_EQ(message(), "Can not change back to a team previously played the same game")
            << fixed;
    }
    EXPECT_TRUE(teams.random == std::nullopt) << "Random stays open";
}

TEST_F(TeamChangeTest, TheProphetTopTierIsTheSpecialUnitAboutOneTimeInTen) {
    ChangeTeam& teams = changer(engine());
    int special = 0;
    const int draws = 3000;
    for (int n = 0; n < draws; ++n) {
        // Asks for the mix itself instead of picking the team, so thousands of draws need no ore.
        std::vector<Ref<GameObject>> mix = teams.MakeProphetTeam();
        ASSERT_EQ(mix.size(), 6u);
        special += mix[5]->name() == "Practice Archmage" ? 1 : 0;
    }
    // At one in ten, 300 of the 3000 draws are expected, with a standard deviation of about 16.
    // The bounds of 210 and 390 lie more than five deviations away, so chance alone hardly ever
    // fails this.
    EXPECT_GT(special, draws * 7 / 100);
    EXPECT_LT(special, draws * 13 / 100);
}

TEST_F(TeamChangeTest, TheTeamButtonsForwardToTheTeamChanger) {
    GameObject& holder = engine().createObject("Team Buttons");
    auto& buttons = holder.addComponent<ChangeTeamButton>();
    engine().step();
    struct Press {
        void (ChangeTeamButton::*handler)();
        const char* team;
    };
    // Six changes at 200 would take 1200 of these 2080 ore, so no press is refused for its price.
    bank().AddWood(2000);
    // Prophet has to come last, as picking it closes the four fixed teams and their buttons would
    // then be refused.
    const Press presses[] = {{&ChangeTeamButton::ChangeToHumanButton, "Human"},
                             {&ChangeTeamButton::ChangeToOrcButton, "Orc"},
                             {&ChangeTeamButton::ChangeToNatureButton, "Nature"},
                             {&ChangeTeamButton::ChangeToUndeadButton, "Undead"},
                             {&ChangeTeamButton::ChangeToRandomButton, "Random"},
                             {&ChangeTeamButton::ChangeToProphetButton, "Prophet"}};
    for (const Press& p : presses) {
        (buttons.*p.handler)();
        EXPECT_EQ(flow().currentTeam, p.team);
    }
}

}  // namespace
}  // namespace kw::test
