// The build overlay's card faces: each card wears its unit's team colour and its tier's frame and
// badge, loses its face with the card when it cannot be afforded, and marks upgrades and the
// plain cards; on the game's own GameScene and shipped roster.
#include <gtest/gtest.h>

#include <array>

#include <fmt/format.h>

#include "app/console/console.h"
#include "match/card_face.h"
#include "match/change_team.h"
#include "match/game_flow_script.h"
#include "match/legionnaire_list.h"
#include "match/resource_handler.h"
#include "match/upgrades_script.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_group.h"
#include "tests/menus/game_scene_fixture.h"
#include "units/base_behaviour.h"

namespace kw {
namespace {

// Puts a team on the build overlay through the console and compares what the six card faces show
// with the units in the overlay's ActiveTeamList. Each test starts from a freshly opened scene,
// then startWith picks the team and begins the first build phase, and gold is added because a
// card's face depends on what the bank can pay. Expected colours are read from the first card's
// own palettes, indexed by team or by tier, so the checks hold whatever colours the content ships.
const char* const kNumerals[] = {"I", "II", "III", "IV", "V", "VI"};

class CardFaceTest : public test::GameSceneTest {
protected:
    void SetUp() override { openGameScene(); }
    ResourceHandler& bank() {
        return *object("/Main UI/ResourcePanel").getComponent<ResourceHandler>();
    }
    LegionnaireList& overlay() {
        return *object("/Main UI/Build Overlay").getComponent<LegionnaireList>();
    }
    ChangeTeam& teams() { return *object("/TeamChanger").getComponent<ChangeTeam>(); }
    GameObject& holder(int i) {
        return object(fmt::format("/Main UI/Build Overlay/Cards/Fronts/{}", i));
    }
    CardFace& face(int i) { return *holder(i).getComponent<CardFace>(); }
    float alpha(int i) { return holder(i).getComponent<WidgetGroup>()->alpha; }
    glm::vec4 plate(int i) { return holder(i).getComponent<Image>()->color; }
    glm::vec4 frame(int i) { return face(i).frame->color; }
    std::string tierText(int i) { return face(i).tierText->text; }
    std::string nameText(int i) { return face(i).nameText->text; }

    // The team is picked by the setup's own operation, then the first build phase opens.
    void startWith(const std::string& pick) {
        ASSERT_EQ(run("call TeamChanger.ChangeTeam." + pick), ok());
        object("/GameFlow").getComponent<GameFlowScript>()->StartFirstStart();
        engine().advance(1.5);
    }
    // The order is the index into teamColors: HumanTeam 0, OrcTeam 1 and so on to randomTeam 5.
    // The case table of the first test uses the same numbers, so the two must change together.
    std::array<const GameObject*, 6> holders() {
        ChangeTeam& t = teams();
        return {t.HumanTeam.get(),  t.OrcTeam.get(), t.natureTeam.get(),
                t.undeadTeam.get(), t.specOps.get(), t.randomTeam.get()};
    }
    // Compares the unit's direct parent with each holder. A unit under natureTeam gives 2, and -1
    // means that no holder is its parent.
    int teamOf(const GameObject& unit) {
        auto all = holders();
        for (size_t h = 0; h < all.size(); ++h)
            if (unit.parent() == all[h])
                return static_cast<int>(h);
        return -1;
    }
};

TEST_F(CardFaceTest, EachTeamsCardsWearItsColourAndOneFramePerTier) {
    struct Case {
        const char* pick;
        int team;  // index of the team's holder in the team changer
    };
    const Case cases[] = {{"changeToHuman", 0},
                          {"changeToOrc", 1},
                          {"ChangeToNature", 2},
                          {"ChangeToUndead", 3},
                          {"ChangeToRandomTeam", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        // A new game for each pick keeps the team and the gold of the round before out of this
        // one.
        openGameScene();
        startWith(c.pick);
        bank().AddGold(100000);
        // Taken again in each round, because reopening the scene replaces the cards this reference
        // points into.
        const CardFace& first = face(0);
        // Both palettes are indexed up to 5 below, so fewer than six entries must stop the test
        // here.
        ASSERT_GE(first.teamColors.size(), 6u);
        ASSERT_GE(first.tierColors.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(fmt::format("card {}", i));
            const GameObject& unit = *overlay().ActiveTeamList.at(static_cast<size_t>(i));
            EXPECT_EQ(alpha(i), 1.0f);
            EXPECT_EQ(plate(i), first.teamColors[static_cast<size_t>(c.team)]);
            // The frame follows the card's position: card 3 takes tierColors[3] and the numeral
            // IV.
            EXPECT_EQ(frame(i), first.tierColors[static_cast<size_t>(i)]);
            EXPECT_EQ(tierText(i), kNumerals[i]);
            EXPECT_EQ(nameText(i), unit.name());
        }
    }
}

TEST_F(CardFaceTest, AProphetMixShowsEachUnitInTheColourOfTheTeamItCameFrom) {
    startWith("changeToProphet");
    bank().AddGold(100000);
    const CardFace& first = face(0);
    for (int i = 0; i < 6; ++i) {
        const GameObject& unit = *overlay().ActiveTeamList.at(static_cast<size_t>(i));
        const int team = teamOf(unit);
        // Stops before -1 is cast to size_t, which would index far past the palette.
        ASSERT_GE(team, 0) << unit.name() << " comes from no team";
        EXPECT_EQ(plate(i), first.teamColors[static_cast<size_t>(team)]) << unit.name();
        EXPECT_EQ(tierText(i), kNumerals[i]) << "the mix keeps one unit per tier";
    }
}

TEST_F(CardFaceTest, AFaceLeavesWithItsUnaffordableCardAndComesBackWithTheGold) {
    startWith("changeToHuman");
    bank().Gold(0);
    bank().AddGold(0);  // the overlay marks affordability on every gold change
    const BaseBehaviour& top = *overlay().ActiveTeamList.at(5)->getComponent<BaseBehaviour>();
    const BaseBehaviour& bottom = *overlay().ActiveTeamList.at(0)->getComponent<BaseBehaviour>();
    // The next steps need a gap between the prices: a balance equal to the bottom price has to pay
    // for card 0 and fall short of card 5.
    ASSERT_GT(top.price, bottom.price);
    bank().AddGold(bottom.price);
    EXPECT_EQ(alpha(0), 1.0f) << "exactly the price is enough";
    EXPECT_EQ(alpha(5), 0.0f);
    EXPECT_EQ(
        object("/Main UI/Build Overlay/Cards/Silhouettes/5/Image").getComponent<Image>()->color,
        glm::vec4(0, 0, 0, 1))
        << "the silhouette stays behind the faceless card";
    // The balance is now the sum of both prices, so this shows the face's return and not the exact
    // limit.
    bank().AddGold(top.price);
    EXPECT_EQ(alpha(5), 1.0f);
}

TEST_F(CardFaceTest, UpgradeCardsTakeTheirBaseUnitsTierAndThePlainCardsNoBadge) {
    startWith("changeToHuman");
    bank().AddGold(100000);
    GameObject* base = nullptr;
    int baseTier = -1;
    // Stops at the first unit with an Upgrade1 and keeps its position, which is its tier counted
    // from zero.
    for (int i = 0; i < 6 && !base; ++i) {
        GameObject* unit = overlay().ActiveTeamList.at(static_cast<size_t>(i)).get();
        const UpgradesScript* u = unit->getComponent<UpgradesScript>();
        if (u && u->Upgrade1) {
            base = unit;
            baseTier = i;
        }
    }
    ASSERT_NE(base, nullptr) << "the Humans have an upgradable unit";
    std::vector<Ref<GameObject>> list = base->getComponent<UpgradesScript>()->makeList();
    overlay().switchToUpgradeList(list, base);
    ASSERT_TRUE(overlay().updateListActive);
    const CardFace& first = face(0);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(fmt::format("card {}", i));
        const GameObject& entry = *list[static_cast<size_t>(i)];
        // The picture tells the kinds of entry apart: an empty slot hides its card, the sell card
        // is plain, and the rest are checked as upgrades.
        const std::string picture = entry.getComponent<Image>()->sprite.name;
        if (picture == "EmptySprite") {
            EXPECT_EQ(alpha(i), 0.0f);
        } else if (picture == "Sell") {
            EXPECT_EQ(alpha(i), 1.0f);
            EXPECT_EQ(plate(i), first.plainColor);
            EXPECT_EQ(tierText(i), "");
        } else {
            EXPECT_EQ(alpha(i), 1.0f);
            EXPECT_EQ(plate(i), first.teamColors[0]);
            EXPECT_EQ(frame(i), first.tierColors[static_cast<size_t>(baseTier)]);
            // A base unit in position 1 gives II+ on its upgrades.
            EXPECT_EQ(tierText(i), std::string(kNumerals[baseTier]) + "+");
            EXPECT_EQ(nameText(i), entry.name());
        }
    }

    // Asking to confirm card 2 leaves that card alone on show, with the plain colour and no badge.
    overlay().MakeAndSwitchConfirmList(2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(alpha(i), i == 2 ? 1.0f : 0.0f) << "confirm list, card " << i;
    EXPECT_EQ(plate(2), first.plainColor);
    EXPECT_EQ(tierText(2), "");
}

}  // namespace
}  // namespace kw
