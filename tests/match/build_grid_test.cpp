// Placing, selling and upgrading legionnaires by dragging and tapping the overlay's cards.
#include <glm/geometric.hpp>

#include "build_fixture.h"
#include "match/drag_handler.h"
#include "match/upgrades_script.h"

namespace kw::test {
namespace {

using BuildGridTest = PracticeBuildTest;

// The drop costs 10 of the 50 starting gold, and the same 10 goes into both the networth and the
// slot's own worth.
TEST_F(BuildGridTest, ADroppedCardBuysItsUnitOnTheSlotFacingThePortal) {
    startBuilding();
    GameObject& unit = place(0, 2);
    EXPECT_EQ(unit.name(), "Practice Militia");
    EXPECT_EQ(unit.parent(), &object(slotPath(2)));
    EXPECT_EQ(bank().Gold(), 40);
    EXPECT_EQ(bank().Networth(), 10);
    EXPECT_EQ(slot(2).totalWorth, 10);
    EXPECT_EQ(message(), "Bought Practice Militia for 10 gold");
    EXPECT_EQ(textOf("/Main UI/ResourcePanel/GoldNumberText"), "40");
    EXPECT_EQ(unit.getComponent<BaseBehaviour>()->WaveBuilt(), 0);

    const glm::vec3 at = unit.transform().position();
    EXPECT_EQ(at, object(slotPath(2)).transform().position()) << "exactly on the slot";
    // Height is dropped before the comparison, as a portal higher or lower than the slot would
    // tilt the vector away from a unit that stands upright. A dot product above 0.999 allows a
    // little over 2.5 degrees of error.
    glm::vec3 toPortal = object("/portal 1").transform().position() - at;
    toPortal.y = 0;
    const glm::vec3 forward = unit.transform().forward();
    EXPECT_GT(glm::dot(glm::normalize(toPortal), forward), 0.999f) << "faces portal 1";

    EXPECT_EQ(cardOffset(0), glm::vec2(0.0f)) << "the card is back in its holder";
    EXPECT_TRUE(cardBlocksRays(0));
    // Both records of the drag must be empty again: the one in the match flow and the static one,
    // which would outlive this match.
    EXPECT_FALSE(flow().objectDragged);
    EXPECT_FALSE(DragHandler::itemBeingDragged);
}

// Every drop that must not buy: the card snaps back, blocks rays again, and nothing is paid.
TEST_F(BuildGridTest, ADropThatCannotBuySnapsBackAndCostsNothing) {
    struct Case {
        const char* what;
        std::function<void()> before;  // with the card held over slot 1
        std::string message;
        // Besides being the expected number of units on the slot, this picks when `before` runs:
        // ahead of the drag for 1, with the card in hand for 0.
        int slotChildren;
    };
    // In each case a single reason stops the purchase. The unit already on slot 1 cost 15, so the
    // 35 gold left would still pay for the card's 10. Gold drops to 4 only once the card is held,
    // because a card that cannot be afforded cannot be dragged at all.
    const Case cases[] = {
        {"on an occupied slot", [this] { place(1, 1); }, "", 1},
        {"outside the build phase",
         [this] { animator("/Main Camera").setBool("WaveCompleted", false); }, "", 0},
        {"without the gold", [this] { bank().Gold(4); }, "Not enough gold", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        startBuilding();
        // Occupying the slot is itself a purchase; the rest is measured from after it.
        if (c.slotChildren == 1)
            c.before();
        const int gold = bank().Gold(), networth = bank().Networth(), worth = slot(1).totalWorth;
        // Clears what an earlier purchase wrote there, since the occupied slot is expected to
        // refuse without a word.
        run("set /Main UI/MessageLine/MainText.Text.text \"\"");
        dragCardHolding(0, screenOf(slotPath(1)), [&] {
            EXPECT_FALSE(cardBlocksRays(0)) << "the slot under the held card sees the pointer";
            if (c.slotChildren == 0)
                c.before();
        });
        engine().step();
        EXPECT_EQ(bank().Networth(), networth);
        EXPECT_EQ(slot(1).totalWorth, worth);
        EXPECT_EQ(object(slotPath(1)).childCount(), c.slotChildren);
        EXPECT_EQ(message(), c.message);
        // The gold is what it was when the card was dropped: 4 where it was spent elsewhere.
        EXPECT_EQ(bank().Gold(), c.message.empty() ? gold : 4);
        EXPECT_EQ(cardOffset(0), glm::vec2(0.0f));
        EXPECT_TRUE(cardBlocksRays(0));
        EXPECT_FALSE(DragHandler::itemBeingDragged);
    }
}

TEST_F(BuildGridTest, ADropOffTheGridBuysNothing) {
    startBuilding();
    // Onto the road beyond the grid, and back onto the overlay itself.
    for (glm::vec2 to : {glm::vec2(1300, 700), screenOf(card(3))}) {
        dragCardHolding(0, to, [] {});
        engine().step();
        EXPECT_EQ(bank().Gold(), 50);
        EXPECT_EQ(bank().Networth(), 0);
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(unitOn(slot(n)), nullptr) << "slot " << n;
        EXPECT_EQ(cardOffset(0), glm::vec2(0.0f));
        EXPECT_TRUE(cardBlocksRays(0));
    }
}

// The drag ends twice here: the wave start cancels it, and the finger's release then arrives with
// nothing left to drop. Slot 3 is free and the 50 gold covers the price of 10, so only the wave
// keeps the purchase from happening.
TEST_F(BuildGridTest, TheCountdownEndingDuringADragPutsTheCardBack) {
    startBuilding();
    dragCardHolding(0, screenOf(slotPath(3)), [this] {
        // Makes sure that a drag is under way first; without it the checks after the wave start
        // would pass for a card that never moved.
        EXPECT_EQ(flow().objectDragged.get(), object(card(0)).getComponent<DragHandler>());
        flow().GiveAllMineralsAtPrematureStart();
        engine().step();
        EXPECT_TRUE(flow().waveActive);
        EXPECT_FALSE(flow().objectDragged);
        EXPECT_EQ(cardOffset(0), glm::vec2(0.0f)) << "back while the finger is still down";
        EXPECT_TRUE(cardBlocksRays(0));
    });
    engine().step();
    EXPECT_EQ(unitOn(slot(3)), nullptr);
    EXPECT_EQ(bank().Gold(), 50);
}

TEST_F(BuildGridTest, AFreeSlotLightsUpUnderADraggedCardAndAWaveStartClearsIt) {
    startBuilding();
    // Takes slot 2, so that the drag can pass over an occupied slot; the 35 gold left still pays
    // for card 0.
    place(1, 2);
    const glm::vec4 start = slot(1).startColor;
    const glm::vec4 lit = slot(1).changeColor;
    ASSERT_NE(start, lit);
    dragCardHolding(0, screenOf(slotPath(1)), [&] {
        EXPECT_EQ(image(slotPath(1)).color, lit);
        // Over the occupied slot the highlight stays off; leaving slot 1 puts its colour back.
        engine().input().pointerMove(screenOf(slotPath(2)));
        engine().step();
        EXPECT_EQ(image(slotPath(2)).color, slot(2).startColor);
        EXPECT_EQ(image(slotPath(1)).color, start);
        // Slot 4 is left lit on purpose, so that the wave start has a highlight to clear. The
        // helper still releases over slot 1 afterwards, when the wave is already running.
        engine().input().pointerMove(screenOf(slotPath(4)));
        engine().step();
        EXPECT_EQ(image(slotPath(4)).color, lit);
        flow().GiveAllMineralsAtPrematureStart();
        engine().step();
    });
    EXPECT_TRUE(flow().waveActive);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(image(slotPath(n)).color, start) << "slot " << n;
}

// Sale refunds: everything paid for the slot during the build phase of the purchase (unless the
// team is Random), half of it rounded down afterwards. Networth falls by the whole worth.
TEST_F(BuildGridTest, SellingRefundsAllInTheSamePhaseAndHalfAfterAWave) {
    struct Case {
        const char* what;
        int card;
        int upgradeCard;  // -1: none
        bool waveBetween;
        bool randomTeam;
        int refund;
        int percent;
    };
    // The refund follows from the worth of the slot. Card 0 costs 10 and its first upgrade 20,
    // which gives 30 back in full; card 1 costs 15, and half of that is 7.5, paid as 7. For the
    // Random team the 10 is halved to 5 even without a wave.
    const Case cases[] = {
        {"same phase", 0, -1, false, false, 10, 100},
        {"after a wave", 1, -1, true, false, 7, 50},
        {"upgraded, same phase", 0, 0, false, false, 30, 100},
        {"upgraded, after a wave: 15 + 30 = 45", 1, 1, true, false, 22, 50},
        {"Random team, same phase", 0, -1, false, true, 5, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        startBuilding();
        bank().AddGold(100);
        GameObject* unit = &place(c.card, 1);
        std::string gridPath = "/BuildGrid";
        if (c.upgradeCard >= 0) {
            tap(unit->path());
            tapCard(c.upgradeCard);
            tapCard(c.upgradeCard);
            engine().step();
            // Buying the upgrade removes the old unit, so the pointer from place() must not be
            // used again.
            unit = unitOn(slot(1));
            ASSERT_NE(unit, nullptr);
        }
        if (c.waveBetween) {
            startWaveNow();
            finishWave();
            clearMinions();
            engine().advance(0.3);
            // After a wave the slots are found under this name, which is why the lookup below goes
            // by path and not through slot(n).
            gridPath = "/newGrid";
        }
        // Changed only after the purchase, so that the unit still comes from the practice Humans
        // and just the sale sees the Random team.
        if (c.randomTeam)
            flow().currentTeam = "Random";
        Slot& s = slotAt(gridPath + "/Slot1");
        unit = unitOn(s);
        ASSERT_NE(unit, nullptr);
        // Measured after the wave and its reward, and before the sale, which sets the worth back
        // to 0 and removes the unit that has the name.
        const int worth = s.totalWorth, gold = bank().Gold(), networth = bank().Networth();
        const std::string name = unit->name();
        tap(unit->path());
        EXPECT_EQ(image(card(5)).sprite.name, "Sell");
        EXPECT_EQ(textOf(price(5)), fmt::format("{}", c.refund))
            << "the Sell card shows the refund";
        tapCard(5);
        EXPECT_EQ(image(card(5)).sprite.name, "Confirm");
        EXPECT_EQ(bank().Gold(), gold) << "Sell asks first";
        tapCard(5);
        engine().step();
        EXPECT_EQ(bank().Gold(), gold + c.refund);
        EXPECT_EQ(bank().Networth(), networth - worth);
        EXPECT_EQ(s.totalWorth, 0);
        EXPECT_EQ(unitOn(s), nullptr);
        EXPECT_EQ(message(),
                  fmt::format("Sold {} for {}% and receveied {} gold", name, c.percent, c.refund));
        EXPECT_FALSE(overlay().updateListActive) << "back to the team cards";
        EXPECT_EQ(image(card(0)).sprite.name, "sword");
    }
}

TEST_F(BuildGridTest, AConfirmedUpgradeReplacesTheUnitAndAddsItsPriceToTheSlot) {
    startBuilding();
    GameObject& militia = place(0, 3);
    // Copied while the militia still exists; the reference to it is no good once the upgrade has
    // taken its place.
    const glm::vec3 at = militia.transform().position();
    tap(militia.path());
    ASSERT_TRUE(overlay().updateListActive);
    tapCard(1);  // Practice Pikeman, 25
    EXPECT_EQ(panel().ClickedTarget()->gameObject().name(), "Practice Pikeman")
        << "the info panel shows the upgrade before it is bought";
    EXPECT_EQ(image(card(1)).sprite.name, "Confirm");
    EXPECT_EQ(bank().Gold(), 40);
    tapCard(1);
    engine().step();
    GameObject* pikeman = unitOn(slot(3));
    ASSERT_NE(pikeman, nullptr);
    EXPECT_EQ(pikeman->name(), "Practice Pikeman");
    EXPECT_EQ(object(slotPath(3)).childCount(), 1) << "the old unit is gone";
    EXPECT_EQ(pikeman->transform().position(), at);
    EXPECT_EQ(bank().Gold(), 15);
    EXPECT_EQ(slot(3).totalWorth, 35);
    EXPECT_EQ(bank().Networth(), 35);
    EXPECT_EQ(message(), "Upgraded Practice Militia to Practice Pikeman for 25 gold ");
    EXPECT_FALSE(overlay().updateListActive);
}

// A sixth upgrade takes the place of Sell; confirming it buys the upgrade rather than selling.
TEST_F(BuildGridTest, ASixthUpgradeIsBoughtInThePlaceOfSell) {
    startBuilding();
    bank().AddGold(100);
    GameObject& militia = place(0, 4);
    // Set on the placed unit and before the tap, as the tap is what opens the list that shows it.
    militia.getComponent<UpgradesScript>()->Upgrade6 =
        engine().findTemplate("Practice Royal Guard");
    tap(militia.path());
    EXPECT_EQ(image(card(5)).sprite.name, "crown");
    EXPECT_EQ(textOf(price(5)), "35");
    tapCard(5);
    EXPECT_EQ(image(card(5)).sprite.name, "Confirm");
    tapCard(5);
    engine().step();
    ASSERT_NE(unitOn(slot(4)), nullptr);
    EXPECT_EQ(unitOn(slot(4))->name(), "Practice Royal Guard");
    EXPECT_EQ(bank().Gold(), 150 - 10 - 35);
    EXPECT_EQ(slot(4).totalWorth, 45);
}

TEST_F(BuildGridTest, AConfirmNoLongerAffordableBuysNothing) {
    startBuilding();
    GameObject& militia = place(0, 1);
    tap(militia.path());
    tapCard(0);  // Practice Guard, 20: affordable with 40
    ASSERT_EQ(image(card(0)).sprite.name, "Confirm");
    // Leaves 10 gold, short of the 20 for the upgrade. The card already reads Confirm, so the
    // price has to be checked again at the second tap. Networth stays at 10, as paying alone does
    // not touch it.
    bank().PayGold(30);  // spent elsewhere before the confirm
    tapCard(0);
    engine().step();
    EXPECT_EQ(bank().Gold(), 10);
    EXPECT_EQ(message(), "Not enough gold");
    ASSERT_NE(unitOn(slot(1)), nullptr);
    EXPECT_EQ(unitOn(slot(1))->name(), "Practice Militia");
    EXPECT_EQ(slot(1).totalWorth, 10);
    EXPECT_EQ(bank().Networth(), 10);
}

// Slot 2 is free, the build phase is open and the 40 gold would pay for the upgrade on card 0, so
// the open list alone stops the drag.
TEST_F(BuildGridTest, CardsCannotBeDraggedFromAnUpgradeList) {
    startBuilding();
    GameObject& militia = place(0, 1);
    tap(militia.path());
    ASSERT_TRUE(overlay().updateListActive);
    dragCardTo(0, slotPath(2));
    engine().step();
    EXPECT_EQ(unitOn(slot(2)), nullptr);
    EXPECT_EQ(bank().Gold(), 40);
}

}  // namespace
}  // namespace kw::test
