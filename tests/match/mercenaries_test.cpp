// The mercenary panel on the worker screen: twelve cards with prices and income gains, a card
// for what the ore pays for, and purchases that raise the income and join the next wave.
#include "shop_fixture.h"

#include "match/send_handler.h"
#include "match/send_specs.h"

namespace kw::test {
namespace {

// Taps on cards go in; ore, income, the message line and one of two stores in SendList come out.
// Offline a purchase joins toSend, which the next wave start empties into the player's own lane.
// Online it raises a count in multiplayerSends instead, and the wave start sends the twelve counts
// in one packet and zeroes them. Prices and gains are read from the scene's own specs, so the
// expected figures follow the data. A test that taps has started the match, stopped mining and
// gone to the worker screen first.
constexpr const char* kPanel = "/Main UI/SendOverlay/SendPanel/";

class MercenariesTest : public ShopTest {
protected:
    // Looked up afresh on each call, so it still finds the right list after open() has loaded the
    // scene again.
    SendList& sends() { return *object("/Main UI/SendOverlay").getComponent<SendList>(); }
    std::string card(int kind) { return fmt::format("{}Cards/{}/Image", kPanel, kind); }
    Image& cardImage(int kind) { return *object(card(kind)).getComponent<Image>(); }
    // Cards and silhouettes share one numbering, 0 to 11: the image behind card 4 is
    // Silhouettes/4/Image.
    Image& silhouette(int kind) {
        return *object(fmt::format("{}Silhouettes/{}/Image", kPanel, kind)).getComponent<Image>();
    }
    // Found by child position and not by name, so the order of the children under Prices must
    // match the kinds. The same holds for Incomes.
    Text& price(int kind) {
        return *object(kPanel + std::string("Prices")).child(kind)->getComponent<Text>();
    }
    Text& gain(int kind) {
        return *object(kPanel + std::string("Incomes")).child(kind)->getComponent<Text>();
    }
    // at() throws for a kind outside the list, so a list that is too short fails the test instead
    // of reading past its end.
    const SendSpecs& specs(int kind) {
        return *sends().sendList.at(kind)->getComponent<SendSpecs>();
    }
    // Mining stops before a test sets any ore, because the tests compare ore with exact figures
    // that a worker's delivery would shift.
    void openPanel() {
        startMatch();
        stopMining();
        toWorkerScreen();
    }
};

// A price reads gold while the ore pays for it and red only when it does not, beside the ore's
// icon; the income it brings reads green.
TEST_F(MercenariesTest, TwelveCardsShowTheirPricesTheirIncomeAndWhatTheOrePaysFor) {
    openPanel();
    ASSERT_EQ(sends().sendList.size(), 12u);
    ASSERT_TRUE(object(card(0)).activeInHierarchy()) << "the panel shows on the worker screen";
    // The ore rises within one running scene, so the cards must change their look in place and not
    // just when the panel opens.
    for (int ore : {0, 55, 140, 10000}) {
        SCOPED_TRACE(ore);
        setOre(ore);
        for (int kind = 0; kind < 12; ++kind) {
            const int cost = specs(kind).woodCost;
            // A price equal to the ore still counts as payable: with 140 ore a card for 140 is
            // open and one for 141 is not.
            const bool affordable = ore >= cost;
            EXPECT_EQ(price(kind).text, fmt::format("{}", cost)) << kind;
            EXPECT_EQ(price(kind).color, affordable ? glm::vec4(1.0f, 0.88f, 0.5f, 1.0f)
                                                    : glm::vec4(1.0f, 0.5f, 0.45f, 1.0f));
            ASSERT_EQ(price(kind).icons.size(), 1u);
            EXPECT_EQ(price(kind).icons[0].name, "ore");
            EXPECT_EQ(gain(kind).text, fmt::format("{}", specs(kind).income));
            EXPECT_EQ(gain(kind).color, glm::vec4(0.45f, 0.95f, 0.5f, 1.0f));
            // A card out of reach turns fully transparent and stops taking taps, which uncovers
            // the silhouette and lets the tap fall through to it.
            EXPECT_EQ(cardImage(kind).raycastTarget, affordable) << kind;
            EXPECT_EQ(cardImage(kind).color.a, affordable ? 1.0f : 0.0f) << kind;
            EXPECT_EQ(silhouette(kind).color, glm::vec4(0, 0, 0, 1)) << "the silhouette stays";
            EXPECT_EQ(cardImage(kind).sprite, silhouette(kind).sprite);
            EXPECT_FALSE(cardImage(kind).sprite.empty());
        }
    }
    // The cards follow the camera: away from the worker screen the panel hides.
    showScreen("SwipeLeft");
    EXPECT_FALSE(object(card(0)).activeInHierarchy());
}

TEST_F(MercenariesTest, AnEmptyCardShowsNothingAndTakesNoTap) {
    openPanel();
    // Plenty of ore, so that a dark card 5 can only come from its empty entry and not from its
    // price.
    setOre(10000);
    // A copy with one slot changed goes back through SetTiers, so a difference on card 4 would
    // mean that the refresh touches its neighbours.
    std::vector<Ref<GameObject>> shown = sends().sendList;
    shown[5] = engine().findTemplate("TestEmptyCard");
    ASSERT_TRUE(shown[5]);
    sends().SetTiers(shown);
    EXPECT_EQ(cardImage(5).sprite.name, "EmptySprite");
    EXPECT_EQ(cardImage(5).color, glm::vec4(0));
    EXPECT_FALSE(cardImage(5).raycastTarget);
    // Unlike a card that is merely too dear, which keeps its black silhouette, an empty one loses
    // the silhouette too.
    EXPECT_EQ(silhouette(5).color, glm::vec4(0));
    EXPECT_TRUE(cardImage(4).raycastTarget) << "the other cards are unchanged";
    EXPECT_EQ(silhouette(4).color, glm::vec4(0, 0, 0, 1));
}

TEST_F(MercenariesTest, ATapBuysOneMercenaryPaysOreRaisesIncomeAndAnnouncesIt) {
    openPanel();
    const struct {
        int kind;
        std::string announced;
    } cases[] = {{0, "Gnoll"}, {4, "Spider"}, {11, "Juggernaut"}};
    // Running totals kept beside the bank's own. The 2000 must cover all three prices together, or
    // a later tap would be refused.
    int ore = 2000;
    int income = 0;
    setOre(ore);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const SendSpecs& bought = specs(c.kind);
        tap(card(c.kind));
        ore -= bought.woodCost;
        income += bought.income;
        EXPECT_EQ(bank().wood, ore);
        EXPECT_EQ(bank().income, income);
        EXPECT_EQ(textOf("/Main UI/ResourcePanel/IncomeText"), fmt::format("{}", income));
        // A two-word name is announced by its second word, a one-word name whole.
        EXPECT_EQ(message(), fmt::format("Sent a {} for {} ore and gained {} income", c.announced,
                                         bought.woodCost, bought.income));
        ASSERT_FALSE(sends().toSend.empty());
        // Compared by address: the queue refers to the panel's own entry, and another object of
        // the same name would not pass.
        EXPECT_EQ(sends().toSend.back().get(), sends().sendList[c.kind].get());
    }
    EXPECT_EQ(sends().toSend.size(), 3u);
    EXPECT_EQ(sends().multiplayerSends, std::vector<int>(12, 0)) << "single-player play";

    // The income gained is paid at every build phase that follows.
    startWaveNow();
    finishWave();
    // The purchases were paid in ore, so their price leaves no mark on the gold. With gains of 2,
    // 5 and 20 the sum would be 50 + 13 + 27 = 90.
    EXPECT_EQ(bank().gold, 50 + 13 + income) << "first income 0, then award and the income";
}

TEST_F(MercenariesTest, ACardTheOreNoLongerPaysForBuysNothingOnTheSecondTap) {
    openPanel();
    const int cost = specs(3).woodCost;
    // Enough for one purchase and never for two, also for an odd price: a cost of 55 gives 82 ore,
    // and 27 remain, which is 55 / 2 in whole numbers.
    setOre(cost + cost / 2);
    tap(card(3));
    EXPECT_EQ(bank().wood, cost / 2);
    EXPECT_FALSE(cardImage(3).raycastTarget) << "the card vanished behind its silhouette";
    const int income = bank().income;
    tap(card(3));
    EXPECT_EQ(bank().wood, cost / 2) << "the ore never goes below zero";
    EXPECT_EQ(bank().income, income);
    EXPECT_EQ(sends().toSend.size(), 1u);
    // A purchase that reaches the card all the same is refused.
    object(card(3)).getComponent<SendHandler>()->Buy();
    // The direct call skips the hit test that stopped the second tap, so this refusal comes from
    // the purchase code itself.
    EXPECT_EQ(bank().wood, cost / 2);
    EXPECT_EQ(message(), "Not enough ore");
    EXPECT_EQ(sends().toSend.size(), 1u);
}

TEST_F(MercenariesTest, MercenariesBoughtInABuildPhaseJoinTheEndOfTheNextWaveUnscaled) {
    open();
    startMatch();
    stopMining();
    // Any factor other than 1 serves here; with 1 a scaled mercenary could not be told from an
    // unscaled one.
    flow().Difficulty(1.4f);
    toWorkerScreen();
    setOre(1000);
    tap(card(1));
    tap(card(1));
    tap(card(0));
    ASSERT_EQ(sends().toSend.size(), 3u);
    startWaveNow();
    // Entry 0 is the first wave. If it holds eight minions, the count below must be 8 + 3 = 11.
    const int tableMinions = MinionSpawner::wave[0].amount;
    engine().advance(12);
    EXPECT_EQ(bank().MinionsLeft(), tableMinions + 3) << "the mercenaries count into minions left";
    EXPECT_TRUE(sends().toSend.empty());
    const GameObject& kobold = *sends().sendList[1];
    const float templateHp = kobold.getComponent<BaseBehaviour>()->maxHitPoint;
    // Kobolds panic: at start they move under their camp, so they are looked for everywhere.
    const auto spawnedNamed = [this](const std::string& name) {
        std::vector<GameObject*> out;
        // Objects waiting to be destroyed can still turn up in the search, so they are filtered
        // out before counting.
        for (GameObject* m : engine().findAllWithTag("Minion"))
            if (m->name() == name && !m->isPendingDestroy())
                out.push_back(m);
        return out;
    };
    std::vector<GameObject*> spawned = spawnedNamed(kobold.name());
    ASSERT_EQ(spawned.size(), 2u);
    for (GameObject* m : spawned)
        EXPECT_FLOAT_EQ(m->getComponent<BaseBehaviour>()->MaxHitpoint(), templateHp)
            << "never scaled by difficulty";
    EXPECT_EQ(minionsNamed(sends().sendList[0]->name()).size(), 1u);
    // The next wave takes only what was bought since.
    finishWave();
    startWaveNow();
    engine().advance(12);
    // finishWave() sets the counter to zero without killing anyone, so these are the two kobolds
    // of the first wave. Sending the old purchases again would make four.
    EXPECT_EQ(spawnedNamed(kobold.name()).size(), 2u) << "no mercenary goes out twice";
}

TEST_F(MercenariesTest, OnlineTheCountsGoToTheOpponentAtTheWaveStartAndTheQueueEmpties) {
    FakeRelaySession& relay = fakeRelay();
    network().multiplayer = true;
    network().opponentPeerID = 2;
    // Readiness and the opponent's first state are set by hand before the start, so that neither
    // wait holds up the match.
    gatherer().Ready(true);
    gatherer().packetReceived = true;
    startMatch();
    stopMining();
    toWorkerScreen();
    setOre(1000);
    for (int i = 0; i < 3; ++i)
        tap(card(2));
    EXPECT_TRUE(sends().toSend.empty()) << "online the mercenaries are the opponent's";
    EXPECT_EQ(sends().multiplayerSends[2], 3);
    startWaveNow();
    ASSERT_EQ(packetsSent(relay, kOpMercenaries), 1);
    for (const auto& sent : relay.sent()) {
        if (sent.opCode != kOpMercenaries)
            continue;
        // Keys count from 1 and kinds from 0, so three purchases of kind 2 arrive under key 3. The
        // fallback of -1 tells a missing key from a count of zero, which has to be sent as well.
        for (int key = 1; key <= 12; ++key)
            EXPECT_EQ(sent.data.getInt(static_cast<uint8_t>(key)).value_or(-1), key == 3 ? 3 : 0)
                << key;
    }
    // Cleared once sent, or the next wave start would send the same three again.
    EXPECT_EQ(sends().multiplayerSends, std::vector<int>(12, 0));
}

}  // namespace
}  // namespace kw::test
