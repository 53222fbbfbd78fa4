// Buying a mercenary: it pays through the ledger and queues the mercenary for the next wave.
#include "match/send_handler.h"

#include <charconv>

#include <fmt/format.h>

#include "match/resource_handler.h"
#include "match/send_list.h"
#include "menus/text_animation.h"
#include "online/network_script.h"
#include "platform/core/engine.h"

namespace kw {

// Turns a tap on a mercenary card into a purchase, or into an explanation when the tap lands on a
// silhouette. The card's holder name gives an index into the panel's sendList, and the template
// found there gives price and income gain. A purchase is queued on the panel first, then
// announced, and finally booked on the ledger. References are looked up at start and again on a
// tap that finds the panel or the ledger unset.
void SendHandler::describe(TypeBuilder<SendHandler>& t) {
    t.field("itemToSend", &SendHandler::itemToSend)
        .field("sendOverlay", &SendHandler::sendOverlay)
        .field("resourceHandler", &SendHandler::resourceHandler)
        .field("mainTextAnimation", &SendHandler::mainTextAnimation)
        .field("network", &SendHandler::network)
        .field("silhouette", &SendHandler::silhouette)
        .operation("Buy", &SendHandler::Buy)
        .operation("Refuse", &SendHandler::Refuse);
}

namespace {

// "Sent a Brute for ...": the part of the name after its first space, or the whole name.
std::string announcedName(const std::string& name) {
    // Only the first space counts: "Hired Stone Brute" becomes "Stone Brute", and a name without a
    // space is announced whole.
    const size_t space = name.find(' ');
    return space == std::string::npos ? name : name.substr(space + 1);
}

}  // namespace

void SendHandler::start() {
    lookUp();
}

// Overwrites all four references, including those the scene set. Panel and ledger are required,
// and a tap retries while either is unset; a missing text line or network object alone triggers no
// retry, and the callers work without them.
void SendHandler::lookUp() {
    Engine& e = engine();
    sendOverlay = componentOf<SendList>(e.findWithTag("sendOverlay"));
    GameObject* mainUI = e.findWithTag("MainUI");
    resourceHandler =
        componentOf<ResourceHandler>(mainUI ? mainUI->findChild("ResourcePanel") : nullptr);
    GameObject* line = e.findWithTag("TextAnimation");
    mainTextAnimation = componentOf<TextAnimation>(line ? line->findChild("MainText") : nullptr);
    network = componentOf<NetworkScript>(e.find("NetworkManager"));
}

int SendHandler::kind() const {
    const GameObject* holder = gameObject().parent();
    if (!holder)
        return -1;
    const std::string& name = holder->name();
    int value = -1;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The number must fill the whole name: "7" gives 7, while "7b" stops at the b and gives -1, as
    // do an empty name and a number too large for int. "-3" parses as -3, which the callers reject
    // with their i < 0 test.
    if (error != std::errc() || end != name.data() + name.size())
        return -1;
    return value;
}

void SendHandler::onPointerClick(const PointerEvent&) {
    if (silhouette)
        Refuse();
    else
        Buy();
}

void SendHandler::Refuse() {
    if (!sendOverlay || !resourceHandler)
        lookUp();
    SendList* list = sendOverlay.get();
    ResourceHandler* ledger = resourceHandler.get();
    const int i = kind();
    if (!list || !ledger || i < 0 || static_cast<size_t>(i) >= list->sendList.size())
        return;
    GameObject* mercenary = list->sendList[static_cast<size_t>(i)].get();
    // Silent when the ore does pay: with a price of 40, a balance of 39 brings the message and 40
    // does not.
    if (mercenary && ledger->Wood() < SendList::woodCostOf(mercenary) && mainTextAnimation)
        mainTextAnimation->pushText("Not enough ore", {Currency::Ore});
}

void SendHandler::Buy() {
    if (!sendOverlay || !resourceHandler)
        lookUp();
    SendList* list = sendOverlay.get();
    ResourceHandler* ledger = resourceHandler.get();
    const int i = kind();
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (!list || !ledger || i < 0 || static_cast<size_t>(i) >= list->sendList.size())
        return;
    GameObject* mercenary = list->sendList[static_cast<size_t>(i)].get();
    if (!mercenary)
        return;
    const int cost = SendList::woodCostOf(mercenary);
    const int gain = SendList::incomeOf(mercenary);
    // The ledger never refuses, so the balance is tested here: no tap may drive ore negative.
    if (ledger->Wood() < cost) {
        if (mainTextAnimation)
            mainTextAnimation->pushText("Not enough ore", {Currency::Ore});
        return;
    }
    // Online only the kind's index is counted; otherwise the template itself is queued. Without a
    // network object the purchase counts as single-player.
    if (network && network->multiplayer)
        list->AddMultiplayerSend(i);
    else
        list->AddSend(mercenary);
    if (mainTextAnimation)
        mainTextAnimation->pushText(fmt::format("Sent a {} for {} ore and gained {} income",
                                                announcedName(mercenary->name()), cost, gain),
                                    {Currency::Ore});
    // Paying lowers the balance that the next tap is tested against: with 100 ore and a price of
    // 60, the first tap leaves 40 and the second is refused.
    ledger->PayWood(cost);
    ledger->AddIncome(gain);
}

}  // namespace kw
