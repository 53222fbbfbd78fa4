// The ledger's operations and the texts of the resource bar.
#include "match/resource_handler.h"

#include <fmt/format.h>

#include "match/game_flow_script.h"
#include "match/king_upgrades.h"
#include "match/legionnaire_list.h"
#include "match/send_list.h"
#include "online/network_script.h"
#include "platform/backend/backend_client.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

namespace kw {

// Keeps one match's running totals and pushes each change out to the screen and the shops. start
// finds the texts and overlays once; after that each operation changes its number first, then has
// the affected shops test it again, and ends in UpdateText, which rewrites the whole bar. Gold
// concerns the build overlay, while ore concerns the king and send overlays. AddDiamond stands
// apart: it changes no total and only sends an event to the back-end.
void ResourceHandler::describe(TypeBuilder<ResourceHandler>& t) {
    t.field("networthText", &ResourceHandler::networthText)
        .field("incomeText", &ResourceHandler::incomeText)
        .field("goldText", &ResourceHandler::goldText)
        .field("woodText", &ResourceHandler::woodText)
        .field("waveNumberText", &ResourceHandler::waveNumberText)
        .field("workerText", &ResourceHandler::workerText)
        .field("minionsLeftText", &ResourceHandler::minionsLeftText)
        .field("buildOverlay", &ResourceHandler::buildOverlay)
        .field("sendOverlay", &ResourceHandler::sendOverlay)
        .field("kingOverlay", &ResourceHandler::kingOverlay)
        .field("workerSpawner", &ResourceHandler::workerSpawner)
        .field("nextWave", &ResourceHandler::nextWave)
        .field("gameFlow", &ResourceHandler::gameFlow)
        .field("upgradeCostText", &ResourceHandler::upgradeCostText)
        .field("worker", &ResourceHandler::worker)
        .field("workerCost", &ResourceHandler::workerCost)
        .field("maxWorkers", &ResourceHandler::maxWorkers)
        .field("gold", &ResourceHandler::gold)
        .field("wood", &ResourceHandler::wood)
        .field("workers", &ResourceHandler::workers)
        .field("woodIncome", &ResourceHandler::woodIncome)
        .field("upgradeCost", &ResourceHandler::upgradeCost)
        .field("income", &ResourceHandler::income)
        .field("minionsLeft", &ResourceHandler::minionsLeft)
        .field("networth", &ResourceHandler::networth)
        .operation("AddGold", &ResourceHandler::AddGold)
        .operation("PayGold", &ResourceHandler::PayGold)
        .operation("AddWood", &ResourceHandler::AddWood)
        .operation("PayWood", &ResourceHandler::PayWood)
        .operation("AddWorker", &ResourceHandler::AddWorker)
        .operation("AddWoodIncome", &ResourceHandler::AddWoodIncome)
        .operation("AddUpgradeCost", &ResourceHandler::AddUpgradeCost)
        .operation("AddIncome", &ResourceHandler::AddIncome)
        .operation("AddDiamond", &ResourceHandler::AddDiamond)
        .operation("AddNetworth", &ResourceHandler::AddNetworth)
        .operation("UpdateMinionsLeft", &ResourceHandler::UpdateMinionsLeft)
        .operation("UpdateWaveNumber", &ResourceHandler::UpdateWaveNumber)
        .operation("UpdateText", &ResourceHandler::UpdateText);
}

namespace {

Text* textOf(GameObject* object) {
    return object ? object->getComponent<Text>() : nullptr;
}

}  // namespace

void ResourceHandler::start() {
    Engine& e = engine();
    GameObject& self = gameObject();
    // These lookups replace whatever the scene stored in the same fields. The fields not assigned
    // in start, such as worker and upgradeCostText, keep their scene values.
    gameFlow = componentOf<GameFlowScript>(e.find("GameFlow"));
    nextWave = self.findChild("WaveInfo");
    buildOverlay = componentOf<LegionnaireList>(e.findWithTag("buildOverlay"));
    sendOverlay = componentOf<SendList>(e.findWithTag("sendOverlay"));
    kingOverlay = componentOf<KingUpgrades>(e.find("KingOverlay"));
    goldText = textOf(self.findChild("GoldNumberText"));
    woodText = textOf(self.findChild("WoodNumberText"));
    workerText = textOf(self.findChild("WorkerText"));
    incomeText = textOf(self.findChild("IncomeText"));
    networthText = textOf(self.findChild("NetworthText"));
    // The two texts are told apart by position alone: the first child of "WaveInfo" shows the
    // minions left, the second the wave number. Reordering the children would swap the numbers.
    if (nextWave) {
        minionsLeftText = textOf(nextWave->child(0));
        waveNumberText = textOf(nextWave->child(1));
    }
    workerSpawner = e.find("WorkerSpawner");
    // The first refresh must follow the lookups, since it writes through the references they set.
    // It shows the opening balance, 50 gold and 80 ore unless the scene says otherwise.
    UpdateText();
    if (kingOverlay)
        kingOverlay->UpdateCanAffordUpgrade();
    if (buildOverlay)
        buildOverlay->UpdateCanAfford();
    if (sendOverlay)
        sendOverlay->UpdateCanAffordSend();
}

// The sum is stored before the overlay is told, because the cards are judged by the new balance;
// with the order reversed they would lag one change behind.
void ResourceHandler::AddGold(int goldAmount) {
    gold += goldAmount;
    if (buildOverlay)
        buildOverlay->UpdateCanAfford();
    UpdateText();
}

// The balance is not tested here: paying 60 out of 50 leaves -10, so a caller has to compare
// first.
void ResourceHandler::PayGold(int goldAmount) {
    gold -= goldAmount;
    if (buildOverlay)
        buildOverlay->UpdateCanAfford();
    UpdateText();
}

// Shared by AddWood and PayWood, and called after the ore has changed. The king overlay has two
// sets of offers to test again, spells and upgrades.
void ResourceHandler::refreshOreShops() {
    if (kingOverlay) {
        kingOverlay->UpdateCanAffordSpell();
        kingOverlay->UpdateCanAffordUpgrade();
    }
    if (sendOverlay)
        sendOverlay->UpdateCanAffordSend();
}

void ResourceHandler::AddWood(int woodAmount) {
    wood += woodAmount;
    // Every ore gained counts into the match statistic; ore spent does not reduce it.
    if (gameFlow)
        gameFlow->OreCollected(gameFlow->OreCollected() + woodAmount);
    refreshOreShops();
    UpdateText();
}

void ResourceHandler::PayWood(int woodAmount) {
    wood -= woodAmount;
    refreshOreShops();
    UpdateText();
}

// Neither workerCost nor maxWorkers is consulted, so price and limit are the caller's business.
// The count rises even when no worker template is set and nothing is spawned.
void ResourceHandler::AddWorker() {
    if (worker) {
        // Without a spawner the worker appears at the world origin. The quaternion below takes w
        // first, so (1, 0, 0, 0) means no rotation.
        glm::vec3 at = workerSpawner ? workerSpawner->transform().position() : glm::vec3(0.0f);
        engine().instantiate(*worker, at, glm::quat(1, 0, 0, 0));
    }
    workers += 1;
    UpdateText();
}

// Raises the number after the slash in the worker text, so "0/2" becomes "0/3".
void ResourceHandler::AddWoodIncome() {
    woodIncome += 1;
    UpdateText();
}

// The price climbs in fixed steps: from the default 40 to 50, then 60.
void ResourceHandler::AddUpgradeCost() {
    upgradeCost += 10;
    UpdateText();
}

void ResourceHandler::AddDiamond(int diamondAmount) {
    GameObject* manager = engine().find("NetworkManager");
    NetworkScript* network = manager ? manager->getComponent<NetworkScript>() : nullptr;
    // The manager, its script and the back-end can each be absent; the credit is then dropped with
    // a warning and not tried again later.
    if (!network || !network->backend) {
        log::warning("no back-end to credit {} diamonds to", diamondAmount);
        return;
    }
    // The answer carries nothing the match needs.
    network->backend->logEvent("diamondHandler", {{"amount", int64_t{diamondAmount}}},
                               [](const BackendResponse&) {});
}

void ResourceHandler::AddIncome(int incomeAmount) {
    income += incomeAmount;
    UpdateText();
}

void ResourceHandler::AddNetworth(int amount) {
    networth += amount;
    UpdateText();
}

// The amount is a signed change, not a new total: -1 takes one minion off, and nothing stops the
// count at zero.
void ResourceHandler::UpdateMinionsLeft(int amount) {
    minionsLeft += amount;
    UpdateText();
}

// The wave number is held by the game flow, not here, so the flow has to advance it before calling
// this.
void ResourceHandler::UpdateWaveNumber() {
    UpdateText();
}

void ResourceHandler::UpdateText() {
    // A text that was not found is skipped, so a bar lacking some of its widgets still updates the
    // rest.
    auto write = [](const Ref<Text>& widget, std::string text) {
        if (widget)
            widget->text = std::move(text);
    };
    write(goldText, fmt::format("{}", gold));
    write(woodText, fmt::format("{}", wood));
    // One text carries two totals, workers and then woodIncome: "0/2" with the defaults.
    write(workerText, fmt::format("{}/{}", workers, woodIncome));
    write(minionsLeftText, fmt::format("{}", minionsLeft));
    write(waveNumberText, fmt::format("{}", gameFlow ? gameFlow->WaveNumber() : 0));
    write(incomeText, fmt::format("{}", income));
    write(networthText, fmt::format("{}", networth));
    if (upgradeCostText) {
        Text* cost = upgradeCostText->getComponent<Text>();
        // The text may sit on the referenced object itself or below it; the object's own comes
        // first.
        if (!cost)
            cost = upgradeCostText->getComponentInChildren<Text>(true);
        if (cost)
            cost->text = fmt::format("{}", upgradeCost);
    }
}

}  // namespace kw
