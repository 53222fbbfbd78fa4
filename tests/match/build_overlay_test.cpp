// The build overlay's three lists and its marks of what the player can afford.
#include "build_fixture.h"

namespace kw::test {
namespace {

using BuildOverlayTest = PracticeBuildTest;

// Tints that the overlay gives its images: white shows the sprite as it is, black makes the
// silhouette, and zero alpha hides an image that stays in place.
const glm::vec4 kTransparent{0.0f, 0.0f, 0.0f, 0.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// The price of a card reads gold while the gold pays for it and turns red only when it does not;
// each price carries the coin.
TEST_F(BuildOverlayTest, TheTeamCardsShowTheSixUnitsWithTheirPricesRedOnlyWhenUnaffordable) {
    startBuilding();
    ASSERT_EQ(bank().Gold(), 50);
    EXPECT_EQ(shownPictures(),
              (std::vector<std::string>{"sword", "arrow", "heart", "shield", "arrow", "crown"}));
    const int prices[] = {10, 15, 30, 45, 60, 95};
    const glm::vec4 gold{1.0f, 0.88f, 0.5f, 1.0f}, red{1.0f, 0.5f, 0.45f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Text& text = *object(price(i)).getComponent<Text>();
        EXPECT_EQ(text.text, fmt::format("{}", prices[i]));
        // At 50 gold the first four prices, up to 45, read gold, while 60 and 95 read red.
        EXPECT_EQ(text.color, prices[i] <= 50 ? gold : red);
        ASSERT_EQ(text.icons.size(), 1u);
        EXPECT_EQ(text.icons[0].name, "coin");
        EXPECT_EQ(image(silhouette(i)).color, kBlack);
        EXPECT_TRUE(image(silhouette(i)).raycastTarget);
    }
    // No frame is stepped before the check, so adding gold has to refresh the prices at once; 100
    // now covers 95.
    bank().AddGold(50);
    EXPECT_EQ(object(price(5)).getComponent<Text>()->color, gold) << "95 is affordable now";
}

// With 50 gold the 60-gold card vanishes behind its silhouette; 10 more gold brings it back.
TEST_F(BuildOverlayTest, AnUnaffordableCardShowsOnlyItsSilhouetteAndSaysWhy) {
    startBuilding();
    ASSERT_EQ(bank().Gold(), 50);
    Image& front = image(card(4));
    EXPECT_EQ(front.color, kTransparent);
    EXPECT_FALSE(front.raycastTarget);
    EXPECT_EQ(textOf(price(4)), "60");
    EXPECT_EQ(image(card(3)).color, kWhite) << "45 is affordable";
    EXPECT_TRUE(image(card(3)).raycastTarget);

    // The hidden front no longer catches the pointer, so this tap reaches the silhouette behind
    // it, which still explains the refusal and shows the unit.
    tap(card(4));
    EXPECT_EQ(message(), "Can not afford this mercenary");
    ASSERT_NE(panel().ClickedTarget(), nullptr);
    EXPECT_EQ(panel().ClickedTarget()->gameObject().name(), "Practice Ballista");

    dragCardTo(4, slotPath(1));
    engine().step();
    EXPECT_EQ(unitOn(slot(1)), nullptr) << "an unaffordable card cannot be dragged";
    EXPECT_EQ(bank().Gold(), 50);

    // Brings the gold to exactly 60, the limit case: a price equal to the gold on hand is
    // affordable.
    bank().AddGold(10);
    EXPECT_EQ(front.color, kWhite);
    EXPECT_TRUE(front.raycastTarget);
    place(4, 1);
    EXPECT_EQ(bank().Gold(), 0);
    EXPECT_EQ(image(card(0)).color, kTransparent) << "paying refreshes the marks too";
}

// A tap on a team card only fills the info panel. It opens no upgrade list, as that belongs to a
// unit standing on the grid.
TEST_F(BuildOverlayTest, ATapOnAnAffordableCardShowsItsUnit) {
    startBuilding();
    tapCard(1);
    ASSERT_NE(panel().ClickedTarget(), nullptr);
    EXPECT_EQ(panel().ClickedTarget()->gameObject().name(), "Practice Bowman");
    EXPECT_EQ(textOf("/Main UI/InfoPanel/Slots/Row0/UnitNameText"), "Practice Bowman");
    EXPECT_FALSE(overlay().updateListActive);
}

// A legionnaire with three upgrades: upgrade 1 to 3, two empty places, Sell.
TEST_F(BuildOverlayTest, AnUpgradeListLeavesItsEmptyPlacesBlank) {
    startBuilding();
    // Costs 15 and leaves 35 gold, which decides the marks below: the upgrade for 25 is
    // affordable, the one for 40 is not.
    GameObject& bowman = place(1, 1);
    tap(bowman.path());
    ASSERT_TRUE(overlay().updateListActive);
    EXPECT_EQ(overlay().targetedLegionnaire.get(), &bowman);
    EXPECT_EQ(shownPictures(), (std::vector<std::string>{"arrow", "arrow", "arrow", "EmptySprite",
                                                         "EmptySprite", "Sell"}));
    EXPECT_EQ(textOf(price(0)), "25");
    EXPECT_EQ(textOf(price(2)), "40");
    for (int i : {3, 4}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image(card(i)).color, kTransparent);
        EXPECT_FALSE(image(card(i)).raycastTarget);
        EXPECT_EQ(image(silhouette(i)).color, kTransparent);
        EXPECT_FALSE(image(silhouette(i)).raycastTarget);
        // A blank price is a single space and not an empty text.
        EXPECT_EQ(textOf(price(i)), " ");
    }
    EXPECT_EQ(textOf(price(5)), "15") << "the full price back in the phase of the purchase";
    EXPECT_FALSE(image(silhouette(5)).raycastTarget) << "Sell has no silhouette to tap";
    EXPECT_EQ(image(card(2)).color, kTransparent) << "40 gold is more than the 35 left";

    // Hidden for want of gold is not the same as empty: place 2 keeps its silhouette, so a tap
    // there still names the reason and shows the unit.
    tap(silhouette(2));
    EXPECT_EQ(message(), "Can not afford this upgrade");
    EXPECT_EQ(panel().ClickedTarget()->gameObject().name(), "Practice Crossbowman");
    EXPECT_TRUE(overlay().updateListActive);
}

TEST_F(BuildOverlayTest, AConfirmListHoldsOnlyTheConfirmCard) {
    startBuilding();
    GameObject& militia = place(0, 2);
    tap(militia.path());
    // Confirm appears in the place of the tapped card, so a second tap on the same spot is the one
    // that buys.
    tapCard(1);
    EXPECT_EQ(shownPictures(),
              (std::vector<std::string>{"EmptySprite", "Confirm", "EmptySprite", "EmptySprite",
                                        "EmptySprite", "EmptySprite"}));
    EXPECT_TRUE(overlay().updateListActive);
    EXPECT_TRUE(image(card(1)).raycastTarget);
    EXPECT_FALSE(image(silhouette(1)).raycastTarget);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(textOf(price(i)), " ") << i;
}

// Tapping the ground outside every panel sends the overlay back to the team cards; so does a
// sale, whatever list was shown.
TEST_F(BuildOverlayTest, ATapOutsideTheOverlayGoesBackToTheTeamCards) {
    // The first round leaves from the upgrade list, the second from the Confirm that a tap on Sell
    // brings up. A sale would have raised the gold from 40 back to 50.
    for (int confirmFirst : {0, 1}) {
        SCOPED_TRACE(confirmFirst);
        open();
        startBuilding();
        GameObject& militia = place(0, 2);
        tap(militia.path());
        if (confirmFirst)
            tapCard(5);
        ASSERT_TRUE(overlay().updateListActive);
        tapGround();
        EXPECT_FALSE(overlay().updateListActive);
        EXPECT_FALSE(overlay().targetedLegionnaire);
        EXPECT_EQ(image(card(0)).sprite.name, "sword");
        EXPECT_EQ(bank().Gold(), 40) << "nothing bought or sold";
    }
}

TEST_F(BuildOverlayTest, TappingALegionnaireDuringAWaveKeepsTheTeamCards) {
    startBuilding();
    GameObject& militia = place(0, 1);
    Ref<GameObject> fighting = militia;
    startWaveNow();
    // The path is asked for after the wave starts, so that the tap finds the unit wherever it then
    // stands in the scene.
    tap(fighting->path());
    // The flag alone does not tell which list is on show: during a wave it goes up while the team
    // cards stay and no legionnaire is targeted.
    EXPECT_TRUE(overlay().updateListActive) << "the flag is set";
    EXPECT_EQ(image(card(0)).sprite.name, "sword") << "the cards stay";
    EXPECT_FALSE(overlay().targetedLegionnaire);
}

}  // namespace
}  // namespace kw::test
