// Workers: the walk to a free mine spot, the ore ticks, buying workers up to the maximum and
// the worker upgrade, with the refusals that change nothing.
#include "shop_fixture.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/world_text.h"

namespace kw::test {
namespace {

using WorkersTest = ShopTest;

// Both paths also serve as prefixes for the buttons' children, such as /CostText and /Label.
const char* const kBuyWorker = "/Main UI/WorkerPanel/BuyWorkerBtn";
const char* const kUpgrade = "/Main UI/WorkerPanel/UpgradeWorkersBtn";

TEST_F(WorkersTest, AWorkerWalksToTheFirstFreeSpotTicksOnArrivalAndThenEveryTenSeconds) {
    startMatch();
    ASSERT_EQ(workers().size(), 1u);
    WorkerBehaviour& worker = *workers()[0];
    GameObject& spot = object("/WorkerSpawner/MineSpot1");
    EXPECT_EQ(worker.mineral.get(), &spot);
    EXPECT_TRUE(worker.gameObject().getComponent<Animator>()->getBool("walk"));

    // The limit of 600 frames keeps a worker that never arrives from hanging the test; the ore is
    // then still 80 and the assertion after the loop fails.
    int frames = 0;
    while (bank().wood == 80 && frames < 600) {
        engine().step();
        ++frames;
    }
    ASSERT_EQ(bank().wood, 82) << "the first tick comes on arrival";
    EXPECT_EQ(worker.transform().position(), spot.transform().position());
    // A worker set down on its spot at once would also tick there, so the frame count is what
    // proves the walk.
    EXPECT_GT(frames, 30) << "it walked there at its speed";
    EXPECT_TRUE(worker.gameObject().getComponent<Animator>()->getBool("fightning"));
    EXPECT_EQ(flow().OreCollected(), 2);

    // Floating ore labels are put under this object, and one tick has happened, so there is
    // exactly one.
    GameObject& stuff = object("/RandomStuff");
    ASSERT_EQ(stuff.childCount(), 1);
    const WorldText& label = *stuff.child(0)->getComponent<WorldText>();
    EXPECT_EQ(label.text, "+2");
    EXPECT_EQ(label.color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(stuff.child(0)->transform().position(), spot.transform().position());

    // 9.9 seconds stop just short of the ten-second period, and the 0.2 that follow cross it: 82
    // stays, then becomes 84.
    engine().advance(9.9);
    EXPECT_EQ(bank().wood, 82);
    EXPECT_EQ(stuff.childCount(), 0) << "the floating text goes away";
    engine().advance(0.2);
    EXPECT_EQ(bank().wood, 84);
    bank().AddWoodIncome();  // the next tick brings the amount of its moment
    engine().advance(10);
    // 84 + 3 = 87: the income was raised from 2 to 3 in the middle of the period, and the whole
    // tick pays the new amount.
    EXPECT_EQ(bank().wood, 87);
    EXPECT_EQ(textOf("/Main UI/ResourcePanel/WoodNumberText"), "87");
}

TEST_F(WorkersTest, TicksGoOnDuringAWave) {
    startMatch();
    engine().advance(2);
    startWaveNow();  // pays the build phase's ticks and restarts the worker's period
    // Read after the wave has started, since starting it pays ore; read earlier, that payment
    // would be counted as ticks of the wave.
    const int ore = bank().wood;
    // With the period restarted, ticks fall at 10 and 20 seconds: 11 seconds hold one, and 21 hold
    // two.
    engine().advance(11);
    EXPECT_EQ(bank().wood, ore + 2);
    engine().advance(10);
    EXPECT_EQ(bank().wood, ore + 4);
}

TEST_F(WorkersTest, EachWorkerTakesItsOwnSpot) {
    startMatch();
    // Workers are added through the ledger with no purchase, so neither gold nor the button plays
    // a part. The frame after it lets them appear and take their spots.
    bank().AddWorker();
    bank().AddWorker();
    engine().step();
    std::vector<WorkerBehaviour*> all = workers();
    ASSERT_EQ(all.size(), 3u);
    // Expects workers() to list them in the order they were added, as spots are handed out from
    // MineSpot1 upwards.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->mineral->name(), fmt::format("MineSpot{}", i + 1));
}

TEST_F(WorkersTest, BuyingWorkersUpToTheMaximumDisablesTheButton) {
    startMatch();
    bank().Gold(1000);
    const int cost = bank().workerCost;
    ASSERT_GT(cost, 0);
    // With one worker out of five the room is 4. At least 2 is required so that the loop below
    // buys something and one purchase remains for the tap.
    const int room = bank().maxWorkers - bank().workers;
    ASSERT_GE(room, 2);
    const std::string price = std::string(kBuyWorker) + "/CostText";
    EXPECT_EQ(textOf(price), std::to_string(cost)) << "the button shows the worker's price";
    // Starts at 1 and so buys room - 1 workers, leaving one place free: the button must still be
    // usable then.
    for (int i = 1; i < room; ++i) {
        press(kBuyWorker, "BuyWorker");
        EXPECT_EQ(message(), fmt::format("Bought a worker for {}", cost));
    }
    Button& button = *object(kBuyWorker).getComponent<Button>();
    EXPECT_TRUE(button.interactable);
    toWorkerScreen();  // the button is shown and tapped there only
    EXPECT_EQ(run(fmt::format("tap-object {}", kBuyWorker)), (Json{{"ok", true}}));
    EXPECT_EQ(bank().workers, bank().maxWorkers);
    // Each purchase costs the same; the price does not rise with the number of workers.
    EXPECT_EQ(bank().gold, 1000 - room * cost);
    EXPECT_EQ(message(), "Max workers reached") << "the last purchase reaches the maximum";
    EXPECT_FALSE(button.interactable);
    EXPECT_EQ(textOf(std::string(kBuyWorker) + "/Label"), "MAXED");
    EXPECT_FALSE(object(price).activeSelf()) << "nothing left to buy, so no price";
    const glm::vec4 frame = object(std::string(kBuyWorker) + "/Frame").getComponent<Image>()->color;
    const glm::vec4 icon =
        object(std::string(kBuyWorker) + "/Frame/Icon").getComponent<Image>()->color;
    // The frame and its icon share one half-transparent colour once the maximum is reached.
    EXPECT_EQ(frame, glm::vec4(0.8f, 0.7f, 0.3f, 0.5f));
    EXPECT_EQ(icon, frame);

    // The ledger counts a worker at the purchase, but its object is looked for after a frame has
    // run.
    engine().step();
    std::vector<WorkerBehaviour*> all = workers();
    EXPECT_EQ(static_cast<int>(all.size()), bank().maxWorkers) << "one per mine spot";

    // The gold is refilled so that the refusal can't come from a lack of it, and the line is
    // cleared so that the message must be written anew.
    bank().Gold(1000);
    object("/Main UI/MessageLine/MainText").getComponent<Text>()->text = "";
    // This reaches the handler although the button is disabled, so the handler has to check the
    // maximum itself.
    press(kBuyWorker, "BuyWorker");
    EXPECT_EQ(bank().gold, 1000) << "no room: nothing bought";
    EXPECT_EQ(bank().workers, bank().maxWorkers);
    EXPECT_EQ(message(), "Max workers reached");
}

TEST_F(WorkersTest, BuyingAWorkerWithoutTheGoldChangesNothing) {
    startMatch();
    // One gold short is the nearest balance that must be refused.
    bank().Gold(bank().workerCost - 1);
    press(kBuyWorker, "BuyWorker");
    EXPECT_EQ(message(), "Not enough gold");
    EXPECT_EQ(bank().gold, bank().workerCost - 1);
    EXPECT_EQ(bank().workers, 1);
    // A worker bought by mistake might show up only in the next frame, so one is run before
    // counting.
    engine().step();
    EXPECT_EQ(workers().size(), 1u);
}

TEST_F(WorkersTest, ThreeUpgradesCostFortyFiftyAndSixtyOfEach) {
    startMatch();
    bank().Gold(200);
    bank().Wood(200);
    const char* messages[] = {"Upgraded workers for 40 gold and ore",
                              "Upgraded workers for 50 gold and ore",
                              "Upgraded workers for 60 gold and ore"};
    for (const char* expected : messages) {
        press(kUpgrade, "BuyWorkerUpgrade");
        EXPECT_EQ(message(), expected);
    }
    // 40 + 50 + 60 = 150 leaves 50 of each 200. Each upgrade adds 1 to the income, 2 + 3 = 5, and
    // 10 to the next price, which ends at 70.
    EXPECT_EQ(bank().gold, 50);
    EXPECT_EQ(bank().wood, 50);
    EXPECT_EQ(bank().woodIncome, 5);
    EXPECT_EQ(bank().upgradeCost, 70);
    EXPECT_EQ(textOf("/Main UI/ResourcePanel/WorkerText"), "1/5");
    EXPECT_EQ(textOf(std::string(kUpgrade) + "/UpgradeCostText"), "70");
    EXPECT_EQ(flow().OreCollected(), 0) << "ore spent is not ore collected";
}

TEST_F(WorkersTest, AnUpgradeWithoutTheBalanceSaysWhatIsMissingAndChangesNothing) {
    // The first price is 40 of each, so 39 is one short. Where a single balance falls short, the
    // other must not be paid either.
    const struct {
        int gold;
        int ore;
        const char* refusal;
    } cases[] = {{39, 100, "Not enough gold"},
                 {100, 39, "Not enough ore"},
                 {39, 39, "Not enough gold and ore"},
                 {0, 0, "Not enough gold and ore"}};
    for (const auto& c : cases) {
        // A new match for each case, so that the price of 40 and the income of 2 hold again
        // whatever the case before did.
        open();
        startMatch();
        bank().Gold(c.gold);
        bank().Wood(c.ore);
        press(kUpgrade, "BuyWorkerUpgrade");
        EXPECT_EQ(message(), c.refusal) << c.gold << "/" << c.ore;
        EXPECT_EQ(bank().gold, c.gold);
        EXPECT_EQ(bank().wood, c.ore);
        EXPECT_EQ(bank().woodIncome, 2);
        EXPECT_EQ(bank().upgradeCost, 40);
    }
    open();
    startMatch();
    bank().Gold(40);
    bank().Wood(40);
    press(kUpgrade, "BuyWorkerUpgrade");
    EXPECT_EQ(bank().gold, 0) << "exactly the price is enough";
    EXPECT_EQ(bank().wood, 0);
}

}  // namespace
}  // namespace kw::test
