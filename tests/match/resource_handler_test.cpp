// The ledger: its start values and texts, what each operation changes and writes, and the plain
// properties that refresh nothing.
#include "match_fixture.h"

#include "platform/backend/fake_backend.h"

namespace kw::test {
namespace {

using ResourceHandlerTest = MatchTest;

const char* const kGold = "/Main UI/ResourcePanel/GoldNumberText";
// Ore is called wood in the ledger's fields and in this widget's name; both mean the same amount.
const char* const kOre = "/Main UI/ResourcePanel/WoodNumberText";
// This text joins two numbers, workers and woodIncome: "0/2" at the start and "0/3" after
// AddWoodIncome.
const char* const kWorkers = "/Main UI/ResourcePanel/WorkerText";
const char* const kIncome = "/Main UI/ResourcePanel/IncomeText";
const char* const kNetworth = "/Main UI/ResourcePanel/NetworthText";
const char* const kMinionsLeft = "/Main UI/ResourcePanel/WaveInfo/MinionsLeft";
const char* const kWave = "/Main UI/ResourcePanel/WaveInfo/WaveNumberText";
const char* const kUpgradeCost = "/Main UI/WorkerPanel/UpgradeWorkersBtn/UpgradeCostText";

TEST_F(ResourceHandlerTest, AFreshMatchShowsTheStartValues) {
    // The scene's own texts say something else, so these come from the ledger's start.
    object(kGold).getComponent<Text>()->text = "?";
    // The gold text was overwritten with "?" first, so the "50" expected below can only come from
    // this refresh.
    bank().UpdateText();
    const std::pair<const char*, const char*> shown[] = {
        {kGold, "50"},    {kOre, "80"},        {kWorkers, "0/2"}, {kIncome, "0"},
        {kNetworth, "0"}, {kMinionsLeft, "0"}, {kWave, "0"},      {kUpgradeCost, "40"},
    };
    for (const auto& [path, text] : shown)
        EXPECT_EQ(textOf(path), text) << path;
    startMatch();
    EXPECT_EQ(textOf(kWorkers), "1/2") << "the free worker of the first start";
}

// One console call and its effect: the method with its arguments in brackets, the field read back
// afterwards, and the path and content of the text that must show the new amount.
struct OperationCase {
    const char* call;
    const char* field;
    int expected;
    const char* widget;
    const char* text;
};

TEST_F(ResourceHandlerTest, EachOperationChangesItsAmountAndRewritesTheBar) {
    // The results count from the start values of 50 gold, 80 ore, woodIncome 2 and upgrade cost
    // 40: 50 - 70 = -20 gold, 80 - 100 = -20 ore, 40 + 10 = 50 for the upgrade.
    const OperationCase cases[] = {
        {"AddGold [25]", "gold", 75, kGold, "75"},
        {"PayGold [70]", "gold", -20, kGold, "-20"},  // the ledger never refuses
        {"AddWood [5]", "wood", 85, kOre, "85"},
        {"PayWood [100]", "wood", -20, kOre, "-20"},
        {"AddIncome [3]", "income", 3, kIncome, "3"},
        {"AddNetworth [-5]", "networth", -5, kNetworth, "-5"},
        {"UpdateMinionsLeft [4]", "minionsLeft", 4, kMinionsLeft, "4"},
        {"AddWoodIncome", "woodIncome", 3, kWorkers, "0/3"},
        {"AddUpgradeCost", "upgradeCost", 50, kUpgradeCost, "50"},
    };
    for (const OperationCase& c : cases) {
        // Each case needs a newly opened match. If amounts carried over, PayGold 70 after AddGold
        // 25 would leave 5 and not -20.
        open();
        ASSERT_EQ(run(fmt::format("call /Main UI/ResourcePanel.ResourceHandler.{}", c.call)),
                  (Json{{"ok", true}}))
            << c.call;
        EXPECT_EQ(value(fmt::format("get /Main UI/ResourcePanel.ResourceHandler.{}", c.field)),
                  c.expected)
            << c.call;
        EXPECT_EQ(textOf(c.widget), c.text) << c.call;
    }
}

TEST_F(ResourceHandlerTest, OreGainedCountsIntoTheStatisticAndOreSpentDoesNot) {
    bank().AddWood(7);
    bank().AddWood(3);
    bank().PayWood(50);
    // Only the 7 + 3 gained count here, while the ledger also takes off what was spent: 80 + 10 -
    // 50 = 40.
    EXPECT_EQ(flow().OreCollected(), 10);
    EXPECT_EQ(bank().wood, 40);
}

TEST_F(ResourceHandlerTest, PropertiesWritePlainlyUntilTheNextRefresh) {
    bank().Gold(500);
    bank().Wood(1);
    bank().MinionsLeft(9);
    flow().WaveNumber(12);
    EXPECT_EQ(textOf(kGold), "50");
    EXPECT_EQ(textOf(kOre), "80");
    // UpdateWaveNumber rewrites the other texts of the bar along with the wave number, which is
    // why gold, ore and minions catch up too.
    bank().UpdateWaveNumber();
    EXPECT_EQ(textOf(kGold), "500");
    EXPECT_EQ(textOf(kOre), "1");
    EXPECT_EQ(textOf(kMinionsLeft), "9");
    EXPECT_EQ(textOf(kWave), "12");
}

TEST_F(ResourceHandlerTest, AddWorkerMakesAWorkerAtTheSpawnerAndPaysNothing) {
    bank().AddWorker();
    EXPECT_EQ(bank().workers, 1);
    EXPECT_EQ(bank().gold, 50);
    EXPECT_EQ(textOf(kWorkers), "1/2");
    std::vector<GameObject*> made = engine().findAllWithTag("Worker");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->name(), "Worker");
    // No time is advanced between making the worker and this check, so it still stands exactly on
    // the spawner.
    EXPECT_EQ(made[0]->transform().position(), object("/WorkerSpawner").transform().position());
}

TEST_F(ResourceHandlerTest, AddDiamondSendsTheDiamondEventAndNeedsABackEnd) {
    bank().AddDiamond(5);  // offline: only a warning
    FakeBackend backend;
    network().backend = &backend;
    bank().AddDiamond(40);
    std::vector<FakeBackend::SentRequest> sent = backend.sent("diamondHandler");
    ASSERT_EQ(sent.size(), 1u) << "only the call with a back-end sends";
    Json request = Json::parse(sent[0].jsonText);
    // The amount is looked for in the dumped text, so the test does not depend on where in the
    // request it is nested.
    EXPECT_NE(request.dump().find("\"amount\":40"), std::string::npos) << sent[0].jsonText;
    EXPECT_EQ(bank().gold, 50) << "diamonds are not gold";
    // The back-end is a local of this test, so the network must drop the pointer before it goes
    // out of scope.
    network().backend = nullptr;
}

}  // namespace
}  // namespace kw::test
