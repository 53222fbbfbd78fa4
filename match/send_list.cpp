// The mercenary cards: their pictures, prices, income gains and which the ore pays for.
#include "match/send_list.h"

#include <fmt/format.h>

#include "match/resource_handler.h"
#include "match/send_specs.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kw {

// Fills the mercenary panel and keeps the queues of what was bought from it. At start the template
// holder's children become sendList, whose index is the kind used everywhere: for the card, its
// silhouette, its name, its price and the online count. Pictures are set first and affordability
// is laid over them, because the second step reads the sprites the first one left. Later changes
// of the ore balance need only the second step. Purchases are appended to one queue or the other
// without any payment here.
void SendList::describe(TypeBuilder<SendList>& t) {
    t.field("sends", &SendList::sends)
        .field("sendList", &SendList::sendList)
        .field("toSend", &SendList::toSend)
        .field("images", &SendList::images)
        .field("backgroundImages", &SendList::backgroundImages)
        .field("transparent", &SendList::transparent)
        .field("resourceHandler", &SendList::resourceHandler)
        .field("multiplayerSends", &SendList::multiplayerSends)
        .operation("AddSend", &SendList::AddSend)
        .operation("AddMultiplayerSend", &SendList::AddMultiplayerSend)
        .operation("UpdateCanAffordSend", &SendList::UpdateCanAffordSend)
        .operation("SetTiers", &SendList::SetTiers)
        .operation("InitImages", &SendList::InitImages);
}

namespace {

const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// A price reads gold while the ore pays for it and red only when it does not; both keep 4.5:1
// on the panel.
const glm::vec4 kPriceGold{1.0f, 0.88f, 0.5f, 1.0f};
const glm::vec4 kPriceRed{1.0f, 0.5f, 0.45f, 1.0f};
const glm::vec4 kGreen{0.45f, 0.95f, 0.5f, 1.0f};

// The picture a template shows on its card: the sprite of its own image.
const Picture* pictureOf(const GameObject* mercenary) {
    // The result points into the template's own Image, so it is valid only as long as that
    // component is; callers copy the picture at once.
    const Image* image = mercenary ? mercenary->getComponent<Image>() : nullptr;
    return image ? &image->sprite : nullptr;
}

// The name a card shows under its portrait: the mercenary's own, without the word every hired
// one shares.
std::string cardName(const GameObject* mercenary) {
    if (!mercenary)
        return {};
    std::string_view name = mercenary->name();
    // The trailing space is part of the prefix, so "Hired Brute" shows as "Brute" and a name that
    // merely begins with "Hired" stays whole. substr cuts a shorter name to its length, so the
    // comparison needs no length test.
    constexpr std::string_view kHired = "Hired ";
    if (name.substr(0, kHired.size()) == kHired)
        name.remove_prefix(kHired.size());
    return std::string(name);
}

Text* nameOfHolder(GameObject* group, int position) {
    GameObject* holder = group ? group->findChild(fmt::format("{}", position)) : nullptr;
    GameObject* label = holder ? holder->findChild("Name") : nullptr;
    return label ? label->getComponent<Text>() : nullptr;
}

bool isEmptyCard(const Picture* picture) {
    // A null picture gives false, not true, so a caller that may hold null must test for it
    // separately.
    return picture && picture->name == "EmptySprite";
}

// The holder is found by its name, but the image by position: it has to stay the holder's first
// child.
Image* imageOfHolder(GameObject* group, int position) {
    GameObject* holder = group ? group->findChild(fmt::format("{}", position)) : nullptr;
    GameObject* picture = holder ? holder->child(0) : nullptr;
    return picture ? picture->getComponent<Image>() : nullptr;
}

// Entries are taken by child order, not by name, so reordering the texts would put prices under
// the wrong cards.
Text* textAt(GameObject* panel, std::string_view holder, int position) {
    GameObject* texts = panel ? panel->findChild(holder) : nullptr;
    GameObject* entry = texts ? texts->child(position) : nullptr;
    return entry ? entry->getComponent<Text>() : nullptr;
}

}  // namespace

// A null template costs 0 as well, and a price of 0 passes the affordability test at any balance
// that is not negative.
int SendList::woodCostOf(const GameObject* mercenary) {
    const SendSpecs* specs = mercenary ? mercenary->getComponent<SendSpecs>() : nullptr;
    return specs ? specs->WoodCost() : 0;
}

int SendList::incomeOf(const GameObject* mercenary) {
    const SendSpecs* specs = mercenary ? mercenary->getComponent<SendSpecs>() : nullptr;
    return specs ? specs->Income() : 0;
}

void SendList::start() {
    // Clearing first keeps a repeated start from listing each kind twice and shifting the indexes.
    sendList.clear();
    if (sends)
        for (int i = 0; i < sends->childCount(); ++i)
            sendList.push_back(sends->child(i));
    SetTiers(sendList);
}

// Keeps a ledger once it is found; until then every affordability update searches again, so the
// order in which the objects start does not matter.
void SendList::lookUpLedger() {
    if (resourceHandler)
        return;
    GameObject* mainUI = engine().findWithTag("MainUI");
    GameObject* panel = mainUI ? mainUI->findChild("ResourcePanel") : nullptr;
    resourceHandler = panel ? panel->getComponent<ResourceHandler>() : nullptr;
}

void SendList::AddSend(Ref<GameObject> mercenary) {
    toSend.push_back(std::move(mercenary));
}

void SendList::AddMultiplayerSend(int tier) {
    // Valid tiers are 0 to 11 with the default table of twelve counts; anything else is dropped
    // without a message.
    if (tier < 0 || static_cast<size_t>(tier) >= multiplayerSends.size())
        return;
    multiplayerSends[static_cast<size_t>(tier)] += 1;
}

void SendList::SetTiers(std::vector<Ref<GameObject>> list) {
    // After one InitImages both lists hold twelve entries, even if some are null, so the lookup is
    // not repeated on later calls.
    if (images.empty() || backgroundImages.empty())
        InitImages();
    UpdateSendImages(list);
    UpdateCanAffordSend();
}

void SendList::InitImages() {
    GameObject* panel = gameObject().child(0);
    GameObject* silhouettes = panel ? panel->child(0) : nullptr;
    GameObject* cards = panel ? panel->child(1) : nullptr;
    images.clear();
    backgroundImages.clear();
    names.clear();
    for (int i = 0; i < kKinds; ++i) {
        // A holder that is not found still adds a null entry. Skipping it would move every later
        // card down by one kind.
        images.push_back(imageOfHolder(cards, i));
        names.push_back(nameOfHolder(cards, i));
        backgroundImages.push_back(imageOfHolder(silhouettes, i));
    }
}

void SendList::UpdateSendImages(const std::vector<Ref<GameObject>>& list) {
    for (size_t i = 0; i < images.size() && i < backgroundImages.size(); ++i) {
        // Cards past the end of the list are blanked: a list of nine leaves cards 9 to 11 without
        // a picture, clear and closed to taps.
        const Picture* picture = i < list.size() ? pictureOf(list[i].get()) : nullptr;
        const bool empty = !picture || isEmptyCard(picture);
        if (Image* card = images[i].get()) {
            card->sprite = picture ? *picture : Picture{};
            card->color = empty ? transparent : kWhite;
            card->raycastTarget = !empty;
        }
        // The silhouette takes the same sprite as its card, tinted black, so it shows the same
        // shape when the card above turns transparent.
        if (Image* silhouette = backgroundImages[i].get()) {
            silhouette->sprite = picture ? *picture : Picture{};
            silhouette->color = empty ? transparent : kBlack;
        }
        // list[i] is read only when the card is not empty, which already implies that i lies
        // within the list.
        if (Text* name = i < names.size() ? names[i].get() : nullptr)
            name->text = empty ? std::string() : cardName(list[i].get());
    }
}

void SendList::UpdateCanAffordSend() {
    lookUpLedger();
    if (sendList.empty())
        return;
    GameObject* panel = gameObject().child(0);
    // Without a ledger the ore counts as 0, so every kind with a price above 0 is marked as out of
    // reach.
    const int ore = resourceHandler ? resourceHandler->Wood() : 0;
    // Prices and gains come from sendList, not from the list last shown on the cards.
    for (int i = 0; i < kKinds && static_cast<size_t>(i) < sendList.size(); ++i) {
        const GameObject* mercenary = sendList[static_cast<size_t>(i)].get();
        const int cost = woodCostOf(mercenary);
        if (Text* price = textAt(panel, "Prices", i)) {
            price->text = fmt::format("{}", cost);
            price->color = ore >= cost ? kPriceGold : kPriceRed;
        }
        if (Text* gain = textAt(panel, "Incomes", i)) {
            gain->text = fmt::format("{}", incomeOf(mercenary));
            gain->color = kGreen;
        }
        Image* card =
            static_cast<size_t>(i) < images.size() ? images[static_cast<size_t>(i)].get() : nullptr;
        // A card showing no mercenary stays empty, whatever the kind behind it costs.
        if (!card || isEmptyCard(&card->sprite))
            continue;
        // The black silhouette behind stays visible, so the player sees what is out of reach.
        const bool affordable = ore >= cost;
        // Colour and hit testing change together. With 80 ore, a price of 80 shows the card and
        // takes taps, while 81 hides it and lets the tap through to the silhouette.
        // SendHandler::Buy refuses on the same comparison, so both must change together.
        card->color = affordable ? kWhite : transparent;
        card->raycastTarget = affordable;
    }
}

}  // namespace kw
