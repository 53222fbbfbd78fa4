// Taps on purchases that cannot be made now: the message line says why, and nothing is bought.
#include "shop_fixture.h"

#include "match/send_handler.h"
#include "match/send_specs.h"

namespace kw::test {
namespace {

constexpr const char* kUpgradeButtons = "/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons/";
constexpr const char* kSendPanel = "/Main UI/SendOverlay/SendPanel/";

class RefusedPurchaseTest : public ShopTest {
protected:
    // The message line emptied, so that a tap that says nothing shows as nothing.
    void clearMessage() {
        object("/Main UI/MessageLine/MainText").getComponent<Text>()->text.clear();
    }
    int woodCost(int kind) {
        SendList& list = *object("/Main UI/SendOverlay").getComponent<SendList>();
        return list.sendList.at(kind)->getComponent<SendSpecs>()->woodCost;
    }
};

TEST_F(RefusedPurchaseTest, AKingUpgradeTheOreCannotPaySaysSoAndOneHeldBackSaysNothing) {
    const struct {
        const char* button;
        int ore;
        bool heldBack;  // switched off by other code (the tutorial does) while the ore pays
        const char* said;
    } cases[] = {
        {"HitpointsBtn", 0, false, "Not enough ore"},
        {"DamageBtn", 49, false, "Not enough ore"},
        {"RegenBtn", 49, false, "Not enough ore"},
        {"HitpointsBtn", 500, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        open();
        startMatch();
        stopMining();
        toKingScreen();
        setOre(c.ore);
        const std::string path = std::string(kUpgradeButtons) + c.button;
        if (c.heldBack)
            button(path).interactable = false;
        ASSERT_FALSE(button(path).interactable);
        const float maxHitpoint = king().MaxHitpoint();
        clearMessage();
        tap(path);
        EXPECT_EQ(message(), c.said);
        EXPECT_EQ(bank().wood, c.ore) << "nothing is paid";
        EXPECT_EQ(bank().income, 0);
        EXPECT_FLOAT_EQ(king().MaxHitpoint(), maxHitpoint);
    }
}

TEST_F(RefusedPurchaseTest, AMercenaryTheOreCannotPaySaysSoFromItsSilhouette) {
    startMatch();
    stopMining();
    toWorkerScreen();
    // Enough for the cheapest card and not for the dearest.
    int cheapest = 0, dearest = 0;
    for (int kind = 1; kind < 12; ++kind) {
        if (woodCost(kind) < woodCost(cheapest))
            cheapest = kind;
        if (woodCost(kind) > woodCost(dearest))
            dearest = kind;
    }
    ASSERT_LT(woodCost(cheapest), woodCost(dearest));
    const int ore = woodCost(dearest) - 1;
    setOre(ore);
    clearMessage();
    tap(fmt::format("{}Cards/{}/Image", kSendPanel, dearest));
    EXPECT_EQ(message(), "Not enough ore");
    EXPECT_EQ(bank().wood, ore);
    EXPECT_EQ(bank().income, 0);

    // A card the ore pays for lies over its silhouette and is bought as before.
    tap(fmt::format("{}Cards/{}/Image", kSendPanel, cheapest));
    EXPECT_EQ(bank().wood, ore - woodCost(cheapest));
    EXPECT_NE(message().find("Sent a "), std::string::npos) << message();

    // A silhouette reached while its card is affordable (a card switched off by other code)
    // tells nothing and buys nothing.
    setOre(10000);
    const int income = bank().income;
    clearMessage();
    object(fmt::format("{}Silhouettes/{}/Image", kSendPanel, cheapest))
        .getComponent<SendHandler>()
        ->Refuse();
    EXPECT_EQ(message(), "");
    EXPECT_EQ(bank().wood, 10000);
    EXPECT_EQ(bank().income, income);
}

}  // namespace
}  // namespace kw::test
