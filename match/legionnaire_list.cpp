// The build overlay's three lists (team, upgrades, confirm) and their affordable marks.
#include "match/legionnaire_list.h"

#include <fmt/format.h>

#include "common/teams.h"
#include "match/card_face.h"
#include "match/drag_handler.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "units/base_behaviour.h"

namespace kw {

// Shows one list of up to six cards in the build overlay and marks which of them the player can
// pay for. The team, upgrade and confirm switches all end in ChangeTiers, which stores the list in
// ActiveListInOverlay, finds the card images again, paints them and then applies prices.
// UpdateCanAfford can also run alone when the gold changes, working from the stored list.
// targetedLegionnaire carries the unit a sell card refunds, so the switches set it before they
// repaint.
void LegionnaireList::describe(TypeBuilder<LegionnaireList>& t) {
    using L = LegionnaireList;
    t.field("ActiveTeamList", &L::ActiveTeamList)
        .field("ActiveListInOverlay", &L::ActiveListInOverlay)
        .field("Images", &L::Images)
        .field("BackgroundImages", &L::BackgroundImages)
        .field("empty", &L::empty)
        .field("confirm", &L::confirm)
        .field("transparent", &L::transparent)
        .field("resourceHandler", &L::resourceHandler)
        .field("cameraAnimation", &L::cameraAnimation)
        .field("updateListActive", &L::updateListActive)
        .field("targetedLegionnaire", &L::targetedLegionnaire)
        .field("gameFlow", &L::gameFlow)
        .field("confirmList", &L::confirmList)
        .operation("ChangeTeam", &L::ChangeTeam)
        .operation("SwitchToTeamPanel", &L::SwitchToTeamPanel)
        .operation("switchToUpgradeList", &L::switchToUpgradeList)
        .operation("switchToConfirmList", &L::switchToConfirmList)
        .operation("MakeAndSwitchConfirmList", &L::MakeAndSwitchConfirmList)
        .operation("ChangeTiers", &L::ChangeTiers)
        .operation("UpdateTiers", &L::UpdateTiers)
        .operation("InitImages", &L::InitImages)
        .operation("UpdateCanAfford", &L::UpdateCanAfford);
}

namespace {

const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// Prices read on the overlay's dark plate: gold while the player can pay, red only when not.
const glm::vec4 kPriceGold{1.0f, 0.88f, 0.5f, 1.0f};
const glm::vec4 kPriceRed{1.0f, 0.5f, 0.45f, 1.0f};
const glm::vec4 kRefundGreen{0.45f, 0.9f, 0.5f, 1.0f};
// The overlay has six places, whose holders are named "0" to "5". Lists may be shorter; the loops
// below still visit each place.
constexpr int kCards = 6;

// The view points into the entry's own sprite name, so use it before that sprite changes.
// pictureValue returns a copy instead.
std::string_view pictureOf(const GameObject* entry) {
    const Image* image = entry ? entry->getComponent<Image>() : nullptr;
    // A missing entry (a Prophet mix with a gap) shows no card.
    return image ? std::string_view(image->sprite.name) : kEmptyPicture;
}

Picture pictureValue(const GameObject* entry) {
    const Image* image = entry ? entry->getComponent<Image>() : nullptr;
    return image ? image->sprite : Picture{std::string(kEmptyPicture)};
}

// A place past the end counts as a missing entry: a list of four leaves places 4 and 5 empty. The
// index must not be negative, since only the upper end is tested.
const GameObject* entryAt(const std::vector<Ref<GameObject>>& list, int i) {
    return i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

void setHit(GameObject* object, bool hit) {
    if (Graphic* g = object ? object->getComponent<Graphic>() : nullptr)
        g->raycastTarget = hit;
}

void setColour(GameObject* object, glm::vec4 colour) {
    if (Graphic* g = object ? object->getComponent<Graphic>() : nullptr)
        g->color = colour;
}

// The front card's face (team plate, tier frame, name) shows and hides with the card itself.
void showFace(GameObject* holder, const std::vector<Ref<GameObject>>& list, int i, bool visible) {
    if (CardFace* face = componentOf<CardFace>(holder))
        face->Show(entryAt(list, i), i, visible);
}

}  // namespace

void LegionnaireList::lookUp() {
    // Set whatever is found, so the callers that test it do not search again on each call. start
    // repeats the search regardless, which picks up objects that an earlier call missed.
    lookedUp_ = true;
    Engine& e = engine();
    GameObject* mainUI = e.findWithTag("MainUI");
    GameObject* panel = mainUI ? mainUI->findChild("ResourcePanel") : nullptr;
    resourceHandler = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    if (Camera* camera = Camera::main(e))
        cameraAnimation = camera->gameObject().getComponent<Animator>();
    GameObject* flow = e.find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    InitImages();
}

void LegionnaireList::start() {
    lookUp();
}

// Building counts as open while the camera's animator has "WaveCompleted" set; without a camera
// animator it counts as closed. It may be asked before start, hence the lookup.
bool LegionnaireList::buildingOpen() {
    if (!lookedUp_)
        lookUp();
    Animator* camera = cameraAnimation.get();
    return camera && camera->getBool("WaveCompleted");
}

GameObject* LegionnaireList::holderOf(const Ref<Image>& image) const {
    return image ? image->gameObject().parent() : nullptr;
}

void LegionnaireList::ChangeTeam(std::vector<Ref<GameObject>> list) {
    ActiveTeamList = std::move(list);
    targetedLegionnaire = nullptr;
    updateListActive = false;
    // ChangeTiers takes its list by value, so the overlay gets a copy and ActiveTeamList survives
    // for SwitchToTeamPanel to return to.
    ChangeTiers(ActiveTeamList);
}

void LegionnaireList::SwitchToTeamPanel() {
    targetedLegionnaire = nullptr;
    updateListActive = false;
    ChangeTiers(ActiveTeamList);
}

void LegionnaireList::switchToUpgradeList(std::vector<Ref<GameObject>> list,
                                          Ref<GameObject> targeted) {
    updateListActive = true;
    if (buildingOpen()) {
        // The target and the cards change together, and only while building is open; otherwise
        // both stay as they were.
        targetedLegionnaire = targeted;
        ChangeTiers(std::move(list));
    }
}

void LegionnaireList::switchToConfirmList(std::vector<Ref<GameObject>> list,
                                          Ref<GameObject> targeted) {
    updateListActive = false;
    if (buildingOpen()) {
        // Set before ChangeTiers, because its last step works out the sell card's refund from this
        // unit.
        targetedLegionnaire = targeted;
        ChangeTiers(std::move(list));
    }
}

void LegionnaireList::MakeAndSwitchConfirmList(int indexOfConfirm) {
    // Starts from six empty places, so index 2 gives a confirm card third and nothing in the other
    // five. An index outside 0 to 5 leaves the whole list empty.
    confirmList.assign(kCards, empty);
    if (indexOfConfirm >= 0 && indexOfConfirm < kCards)
        confirmList[static_cast<size_t>(indexOfConfirm)] = confirm;
    ChangeTiers(confirmList);
}

void LegionnaireList::ChangeTiers(std::vector<Ref<GameObject>> list) {
    ActiveListInOverlay = std::move(list);
    // The order matters: UpdateTierImages indexes the image lists without a size check, so they
    // must be filled first, and UpdateCanAfford must follow it because painting makes each real
    // card white and tappable again.
    InitImages();
    UpdateTierImages(ActiveListInOverlay);
    UpdateCanAfford();
}

void LegionnaireList::UpdateTiers(std::vector<Ref<GameObject>> list) {
    ActiveListInOverlay = std::move(list);
}

void LegionnaireList::InitImages() {
    // Filled with nulls first, so both lists have six elements even when the hierarchy below is
    // incomplete.
    Images.assign(kCards, nullptr);
    BackgroundImages.assign(kCards, nullptr);
    GameObject* groups = gameObject().child(0);
    if (!groups || groups->childCount() < 2)
        return;
    for (int group = 0; group < 2; ++group) {
        GameObject* cards = groups->child(group);
        std::vector<Ref<Image>>& into = group == 0 ? BackgroundImages : Images;
        for (int i = 0; i < kCards; ++i) {
            // The holder is found by name and the card is its first child. The first group feeds
            // BackgroundImages, the second Images.
            GameObject* holder = cards->findChild(fmt::format("{}", i));
            GameObject* card = holder ? holder->child(0) : nullptr;
            into[static_cast<size_t>(i)] = card ? card->getComponent<Image>() : nullptr;
        }
    }
}

void LegionnaireList::UpdateTierImages(const std::vector<Ref<GameObject>>& list) {
    for (int i = 0; i < kCards; ++i) {
        const GameObject* entry = entryAt(list, i);
        const std::string_view picture = pictureOf(entry);
        const Picture value = pictureValue(entry);
        const bool none = picture == kEmptyPicture;
        if (Image* front = Images[static_cast<size_t>(i)].get()) {
            front->sprite = value;
            front->color = none ? transparent : kWhite;
            front->raycastTarget = !none;
            // The card and its holder are switched together, as either could catch a tap meant to
            // pass through an empty place.
            setHit(holderOf(Images[static_cast<size_t>(i)]), !none);
            showFace(holderOf(Images[static_cast<size_t>(i)]), list, i, !none);
        }
        if (Image* back = BackgroundImages[static_cast<size_t>(i)].get()) {
            GameObject* holder = holderOf(BackgroundImages[static_cast<size_t>(i)]);
            back->sprite = value;
            if (none) {
                back->color = transparent;
                setColour(holder, transparent);
                back->raycastTarget = false;
                setHit(holder, false);
            } else if (picture == kConfirmPicture || picture == kSellPicture) {
                // Confirm and sell cards respond only at the front. Their back card takes no hits,
                // and its colours are not touched here.
                back->raycastTarget = false;
                setHit(holder, false);
            } else {
                back->color = kBlack;
                setColour(holder, kWhite);
                back->raycastTarget = true;
                setHit(holder, true);
            }
        }
    }
}

void LegionnaireList::UpdateCanAfford() {
    if (!lookedUp_)
        lookUp();
    ResourceHandler* bank = resourceHandler.get();
    if (!bank || ActiveListInOverlay.empty())
        return;
    GameObject* prices = gameObject().findChild("Prices");
    for (int i = 0; i < kCards; ++i) {
        const GameObject* entry = entryAt(ActiveListInOverlay, i);
        Text* price = prices ? (prices->child(i) ? prices->child(i)->getComponent<Text>() : nullptr)
                             : nullptr;
        const BaseBehaviour* record = entry ? entry->getComponent<BaseBehaviour>() : nullptr;
        Image* front = Images.size() > static_cast<size_t>(i) ? Images[i].get() : nullptr;
        // Three cases: an entry with a BaseBehaviour has a price, a sell card shows a refund, and
        // anything else, such as a confirm card, has its price blanked.
        if (record) {
            const int p = record->Price();
            // Equal gold is enough: at a price of 120, 120 gold leaves the card white and
            // tappable, while 119 turns the price red and stops the front card taking hits.
            const bool affordable = bank->Gold() >= p;
            if (price) {
                price->text = fmt::format("{}", p);
                price->color = affordable ? kPriceGold : kPriceRed;
            }
            if (front) {
                // Only the front card changes with the gold. The back card keeps the black that
                // UpdateTierImages gave it, so the place does not look empty.
                front->color = affordable ? kWhite : transparent;
                front->raycastTarget = affordable;
                setHit(holderOf(Images[i]), affordable);
                showFace(holderOf(Images[i]), ActiveListInOverlay, i, affordable);
            }
        } else if (pictureOf(entry) == kSellPicture) {
            // A refund does not depend on the player's gold, so it keeps one colour. Without a
            // targeted unit it reads 0.
            const GameObject* unit = targetedLegionnaire.get();
            if (price) {
                price->text =
                    fmt::format("{}", unit ? DragHandler::refundOf(*unit, gameFlow.get()) : 0);
                price->color = kRefundGreen;
            }
        } else if (price) {
            // Clears the number left by the previous list, which would otherwise stand under a
            // card that has no price.
            price->text = " ";
        }
    }
}

}  // namespace kw
