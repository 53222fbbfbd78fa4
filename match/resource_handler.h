// The player's ledger for one match: gold, ore, income, workers, networth and minions left.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class GameFlowScript;
class KingUpgrades;
class LegionnaireList;
class SendList;
class Text;

// On "ResourcePanel", which is also the resource bar on screen. Every change goes through an
// operation that refreshes the bar and, for gold and ore, the affordable marks of the shops. The
// ledger never refuses: each buyer tests the balance first, so a larger payment goes negative.
// The properties (Gold, Wood, ...) write plainly and refresh nothing.
class ResourceHandler : public Component {
public:
    Ref<Text> networthText;
    Ref<Text> incomeText;
    Ref<Text> goldText;
    Ref<Text> woodText;
    Ref<Text> waveNumberText;
    Ref<Text> workerText;
    Ref<Text> minionsLeftText;
    Ref<LegionnaireList> buildOverlay;
    Ref<SendList> sendOverlay;
    Ref<KingUpgrades> kingOverlay;
    // Where new workers appear: the position of this object when a worker is added.
    Ref<GameObject> workerSpawner;
    Ref<GameObject> nextWave;
    Ref<GameFlowScript> gameFlow;
    Ref<GameObject> upgradeCostText;
    Ref<GameObject> worker;
    int workerCost = 0;
    int maxWorkers = 0;
    int gold = 50;
    int wood = 80;  // ore, in every text the player sees
    int workers = 0;
    int woodIncome = 2;
    int upgradeCost = 40;
    int income = 0;
    int minionsLeft = 0;
    int networth = 0;

    static void describe(TypeBuilder<ResourceHandler>& t);

    void start() override;

    void AddGold(int goldAmount);
    void PayGold(int goldAmount);
    void AddWood(int woodAmount);
    void PayWood(int woodAmount);
    // A new worker at "WorkerSpawner"; pays nothing.
    void AddWorker();
    void AddWoodIncome();
    void AddUpgradeCost();
    void AddIncome(int incomeAmount);
    // Credits diamonds on the back-end ("diamondHandler"); nothing in a match calls it.
    void AddDiamond(int diamondAmount);
    void AddNetworth(int amount);
    void UpdateMinionsLeft(int amount);
    void UpdateWaveNumber();
    // Rewrites every number on the resource bar.
    void UpdateText();

    int Gold() const { return gold; }
    void Gold(int v) { gold = v; }
    int Wood() const { return wood; }
    void Wood(int v) { wood = v; }
    int Workers() const { return workers; }
    void Workers(int v) { workers = v; }
    int WoodIncome() const { return woodIncome; }
    void WoodIncome(int v) { woodIncome = v; }
    int UpgradeCost() const { return upgradeCost; }
    void UpgradeCost(int v) { upgradeCost = v; }
    int Income() const { return income; }
    void Income(int v) { income = v; }
    int MinionsLeft() const { return minionsLeft; }
    void MinionsLeft(int v) { minionsLeft = v; }
    int Networth() const { return networth; }
    void Networth(int v) { networth = v; }

private:
    void refreshOreShops();
};

}  // namespace kw
