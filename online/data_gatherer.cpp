// Ready and mercenary packets of the opponent, and the per-match look-ups.
#include "online/data_gatherer.h"

#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "match/send_list.h"
#include "online/network_script.h"
#include "platform/core/engine.h"

namespace kw {

// Looks up the objects a match works with and turns the opponent's ready and mercenary packets
// into state for the match flow. LoadMultiplayer refreshes most references but leaves the ready
// flag and the mercenary list as they were. The mercenary handler finds its panel itself, each
// time a packet comes in.
void DataGatherer::describe(TypeBuilder<DataGatherer>& t) {
    t.field("bank", &DataGatherer::bank)
        .field("gameFlow", &DataGatherer::gameFlow)
        .field("mainUI", &DataGatherer::mainUI)
        .field("network", &DataGatherer::network)
        .field("sendOverlay", &DataGatherer::sendOverlay)
        .field("packetReceived", &DataGatherer::packetReceived)
        .field("ready", &DataGatherer::ready)
        .field("surrendered", &DataGatherer::surrendered)
        .field("sendList", &DataGatherer::sendList)
        .operation("LoadMultiplayer", &DataGatherer::LoadMultiplayer);
}

void DataGatherer::LoadMultiplayer() {
    stopAllRoutines();
    Engine& e = engine();
    // An object that is not found sets its reference to null, so nothing from an earlier match
    // lingers.
    GameObject* panel = e.find("ResourcePanel");
    bank = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    GameObject* flow = e.find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    mainUI = e.findWithTag("MainUI");
    network = gameObject().getComponent<NetworkScript>();
}

void DataGatherer::PlayerReady(const RelayRecord& packet) {
    // Other text leaves the flag alone; it is lowered through Ready(false).
    if (packet.getString(1) == "ready")
        ready = true;
}

void DataGatherer::updateSendList(const RelayRecord& packet) {
    GameObject* overlay = engine().findWithTag("sendOverlay");
    sendOverlay = overlay ? overlay->getComponent<SendList>() : nullptr;
    // Cleared before the panel check, so without a panel the list ends up empty instead of keeping
    // the last packet's mercenaries.
    sendList.clear();
    if (!sendOverlay)
        return;
    const std::vector<Ref<GameObject>>& kinds = sendOverlay->sendList;
    for (uint8_t key = 1; key <= 12; ++key) {
        std::optional<int32_t> count = packet.getInt(key);
        // A kind the panel does not offer cannot be spawned; its count is dropped.
        if (!count || key > kinds.size())
            continue;
        // Key 3 with count 2 appends kinds[2] twice; a zero or negative count appends nothing.
        for (int32_t i = 0; i < *count; ++i)
            sendList.push_back(kinds[key - 1]);
    }
}

}  // namespace kw
