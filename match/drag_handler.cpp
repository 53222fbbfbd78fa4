// Buying, upgrading and selling legionnaires with the cards of the build overlay.
#include "match/drag_handler.h"

#include <charconv>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "common/teams.h"
#include "match/click_handler.h"
#include "match/game_flow_script.h"
#include "match/legionnaire_list.h"
#include "match/resource_handler.h"
#include "match/scene_pick.h"
#include "match/slot.h"
#include "match/upgrades_script.h"
#include "menus/text_animation.h"
#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"
#include "units/base_behaviour.h"

namespace kw {

// Turns pointer events on a build-overlay card into purchases, upgrades and sales of the units
// standing on slots. A drag keeps the slot under the pointer up to date, and its release hands
// that slot to the purchase code. A tap goes another way: it reads the overlay's mode and the
// card's picture to decide between showing a unit, asking for confirmation and carrying out the
// choice. Money stays consistent through the slot's totalWorth, which purchases and upgrades
// raise, a sale clears and refunds are computed from. A bought or upgraded unit is created as a
// child of its slot, because later steps find the slot through the unit's parent.
void DragHandler::describe(TypeBuilder<DragHandler>& t) {
    using D = DragHandler;
    t.field("resourceHandler", &D::resourceHandler)
        .field("buildOverlay", &D::buildOverlay)
        .field("slot", &D::slot)
        .field("click", &D::click)
        .field("tier", &D::tier)
        .field("swipeManager", &D::swipeManager)
        .field("cameraAnimation", &D::cameraAnimation)
        .field("isDragging", &D::isDragging)
        .field("portalPosition", &D::portalPosition)
        .field("gameFlow", &D::gameFlow)
        .field("mainTextAnimation", &D::mainTextAnimation)
        .field("draggedBaseBehaviour", &D::draggedBaseBehaviour)
        .operation("PrematureOnEnd", &D::PrematureOnEnd);
}

namespace {

// Returns a reference, so the fallback for a card without an Image has to be a static string that
// outlives the call.
const std::string& pictureOf(const GameObject& card) {
    static const std::string none;
    const Image* image = card.getComponent<Image>();
    return image ? image->sprite.name : none;
}

}  // namespace

// Runs from start(), and also from the begin-drag and click handlers in case an event arrives
// first. The flag is set even when some objects are not found, so those handlers do not search
// again; the members stay unset, and later code tests them before use.
void DragHandler::lookUp() {
    lookedUp_ = true;
    Engine& e = engine();
    GameObject* mainUI = e.findWithTag("MainUI");
    resourceHandler =
        componentOf<ResourceHandler>(mainUI ? mainUI->findChild("ResourcePanel") : nullptr);
    buildOverlay = componentOf<LegionnaireList>(e.findWithTag("buildOverlay"));
    click = componentOf<ClickHandler>(e.find("ClickHandler"));
    tier = holderIndex();
    if (GameObject* swipes = e.find("SwipeManager"))
        swipeManager = swipes;
    if (Camera* camera = Camera::main(e))
        cameraAnimation = camera->gameObject().getComponent<Animator>();
    if (GameObject* portal = e.find("portal 1"))
        portalPosition = portal->transform().position();
    gameFlow = componentOf<GameFlowScript>(e.find("GameFlow"));
    GameObject* line = e.findWithTag("TextAnimation");
    mainTextAnimation = componentOf<TextAnimation>(line ? line->findChild("MainText") : nullptr);
}

void DragHandler::start() {
    lookUp();
}

// Gives the card's index from its holder's name, or -1 when there is no holder or the name is not
// entirely a number: "3" gives 3, while "3b" stops before the end and "" fails to parse, so both
// give -1. A name such as "-2" does parse, so callers must test for any negative value, not just
// -1.
int DragHandler::holderIndex() const {
    const GameObject* holder = gameObject().parent();
    if (!holder)
        return -1;
    const std::string& name = holder->name();
    int index = -1;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    return error == std::errc() && end == name.data() + name.size() ? index : -1;
}

// While the upgrade or confirm cards are showing, the cards no longer stand for units to place, so
// the drag handlers ignore their events.
bool DragHandler::overlayBusy() const {
    return buildOverlay && buildOverlay->updateListActive;
}

// Without a camera animator this answers false, which means that no drop can buy.
bool DragHandler::buildingOpen() const {
    Animator* camera = cameraAnimation.get();
    return camera && camera->getBool("WaveCompleted");
}

void DragHandler::push(const std::string& text, std::initializer_list<Currency> currencies) {
    if (TextAnimation* line = mainTextAnimation.get())
        line->pushText(text, currencies);
}

void DragHandler::setBlocksRays(bool blocks) {
    // A group of its own, so that the card's affordable mark (its image's raycastTarget) is
    // left as the overlay set it.
    WidgetGroup* group = gameObject().getComponent<WidgetGroup>();
    // The group is created the first time it is needed, so a card does not have to carry one
    // beforehand.
    if (!group)
        group = &gameObject().addComponent<WidgetGroup>();
    group->blocksRaycasts = blocks;
}

void DragHandler::snapBack() {
    // The card fills its holder; the holder's place is its home.
    if (auto* rect = gameObject().getComponent<WidgetRect>()) {
        rect->offsetMin = {0.0f, 0.0f};
        rect->offsetMax = {0.0f, 0.0f};
    }
}

// Turns the unit towards the stored portal position. A unit standing exactly there gives a
// zero-length direction, so it keeps the rotation it was created with.
void DragHandler::face(GameObject& unit) {
    Transform& at = unit.transform();
    // Units stand upright: only the direction over the ground counts.
    glm::vec3 target = portalPosition;
    target.y = at.position().y;
    if (glm::length(target - at.position()) > 1e-4f)
        at.lookAt(target);
}

void DragHandler::onBeginDrag(const PointerEvent&) {
    if (!lookedUp_)
        lookUp();
    if (overlayBusy())
        return;
    if (GameFlowScript* flow = gameFlow.get())
        flow->objectDragged = *this;
    if (swipeManager)
        swipeManager->setActive(false);
    // Marks a drag as really begun. onEndDrag buys only while this is set, so clearing it is
    // enough to cancel the purchase.
    itemBeingDragged = gameObject();
    // The slot under the card must see the pointer.
    setBlocksRays(false);
    isDragging = true;
}

void DragHandler::onDrag(const PointerEvent& e) {
    if (overlayBusy())
        return;
    GameObject* under = e.current.get();
    // Without the router's own pick (no info panel in the scene), the drag looks for itself.
    if (!under)
        under = pickSceneObject(engine(), e.position, hits_);
    // Recomputed on every move and null off the grid, so a card that passes over a slot and is
    // released elsewhere buys nothing.
    slot = componentOf<Slot>(under);
    if (isDragging) {
        if (auto* rect = gameObject().getComponent<WidgetRect>())
            rect->setScreenPosition(e.position);
        recentPointerData = e;
    }
}

void DragHandler::onEndDrag(const PointerEvent&) {
    if (overlayBusy())
        return;
    snapBack();
    if (GameFlowScript* flow = gameFlow.get())
        flow->objectDragged = nullptr;
    if (swipeManager)
        swipeManager->setActive(true);
    isDragging = false;
    // The slot and the drag mark are copied before the members are cleared, so that the early
    // return below also leaves no state behind for the next drag.
    Ref<Slot> target = slot;
    slot = nullptr;
    const bool wasDragged = static_cast<bool>(itemBeingDragged);
    // The card blocks rays again whatever the drop: a drop outside building must not leave a
    // card that no tap can reach.
    setBlocksRays(true);
    itemBeingDragged = nullptr;
    if (!buildingOpen() || !wasDragged)
        return;
    buildOverlay = componentOf<LegionnaireList>(engine().findWithTag("buildOverlay"));
    if (Slot* s = target.get()) {
        s->ResetColor();
        // An occupied slot only gets its colour reset; the gold is untouched.
        if (!s->Item())
            buy(*s);
    }
}

void DragHandler::buy(Slot& target) {
    LegionnaireList* overlay = buildOverlay.get();
    ResourceHandler* bank = resourceHandler.get();
    tier = holderIndex();
    // The index picks the entry of ActiveTeamList, which may hold fewer units than there are
    // cards, so both ends of the range are checked before indexing.
    if (!overlay || !bank || tier < 0 || tier >= static_cast<int>(overlay->ActiveTeamList.size()))
        return;
    GameObject* original = overlay->ActiveTeamList[static_cast<size_t>(tier)].get();
    draggedBaseBehaviour = componentOf<BaseBehaviour>(original);
    if (!draggedBaseBehaviour)
        return;
    const int price = draggedBaseBehaviour->Price();
    // The card was affordable when the drag began; the gold is checked again at the drop so
    // that no purchase drives it below zero.
    if (bank->Gold() < price) {
        push("Not enough gold", {Currency::Gold});
        return;
    }
    // From here on the purchase can't be refused: every check that returns early lies above, so
    // worth, gold and unit change together.
    target.totalWorth += price;
    bank->PayGold(price);
    push(fmt::format("Bought {} for {} gold", original->name(), price), {Currency::Gold});
    GameObject& unit = engine().instantiate(*original, target.transform().position(),
                                            glm::quat(1, 0, 0, 0), &target.gameObject());
    unit.setName(original->name());
    unit.setActive(true);
    face(unit);
    // Records the wave of the purchase, which refundOf compares with the current wave to choose
    // between a full and a half refund.
    if (auto* record = unit.getComponent<BaseBehaviour>())
        record->WaveBuilt(gameFlow ? gameFlow->WaveNumber() : 0);
    bank->AddNetworth(price);
}

// Undoes what onBeginDrag set up. With itemBeingDragged and slot cleared, an end-drag event that
// still arrives afterwards finds nothing to buy.
void DragHandler::PrematureOnEnd() {
    isDragging = false;
    itemBeingDragged = nullptr;
    slot = nullptr;
    setBlocksRays(true);
    snapBack();
    if (GameFlowScript* flow = gameFlow.get())
        flow->objectDragged = nullptr;
    if (swipeManager)
        swipeManager->setActive(true);
}

// Works from the slot's accumulated worth, not from the unit's own price, so money spent on
// earlier forms of the unit counts too. With a worth of 175, a fresh unit returns 175 and an older
// one 175 / 2 = 87. A unit whose parent has no Slot returns 0, and without a flow the refund is
// never the full one.
int DragHandler::refundOf(const GameObject& unit, const GameFlowScript* flow) {
    const Slot* s = componentOf<Slot>(unit.parent());
    const BaseBehaviour* record = unit.getComponent<BaseBehaviour>();
    if (!s)
        return 0;
    const bool fresh = record && flow && record->WaveBuilt() == flow->WaveNumber() &&
                       flow->currentTeam != kTeamRandom;
    return fresh ? s->totalWorth : s->totalWorth / 2;
}

// The same cards serve three stages. With the upgrade list inactive, a tap shows the team unit of
// that index. With it active, the card's picture decides: the sell picture or an upgrade's picture
// leads to the confirm list, and the confirm picture carries out the choice.
void DragHandler::onPointerClick(const PointerEvent&) {
    if (!lookedUp_)
        lookUp();
    LegionnaireList* overlay = buildOverlay.get();
    ClickHandler* panel = click.get();
    const int i = holderIndex();
    if (!overlay || i < 0 || i > 5)
        return;
    if (!overlay->updateListActive) {
        if (panel && i < static_cast<int>(overlay->ActiveTeamList.size()))
            if (auto* record = componentOf<BaseBehaviour>(overlay->ActiveTeamList[i].get()))
                panel->ChangeInfoTarget(*record);
        return;
    }
    GameObject* unit = overlay->targetedLegionnaire.get();
    if (!unit)
        return;
    const std::string& picture = pictureOf(gameObject());
    if (picture == kSellPicture) {
        // Passes 5 as the index for Sell, the same index that the confirming tap tests below.
        overlay->MakeAndSwitchConfirmList(5);
        return;
    }
    // The upgrade list of the legionnaire whose cards are shown; the info panel may have moved
    // on to another unit since.
    auto* upgrades = unit->getComponent<UpgradesScript>();
    if (picture != kConfirmPicture) {
        if (!upgrades)
            return;
        std::vector<Ref<GameObject>> list = upgrades->makeList();
        if (auto* record = componentOf<BaseBehaviour>(list[static_cast<size_t>(i)].get())) {
            // The panel also carries the choice to the next tap: the confirming branch reads it
            // back through ClickedTarget().
            if (panel)
                panel->ChangeInfoTarget(*record);
            overlay->MakeAndSwitchConfirmList(i);
        }
        return;
    }
    BaseBehaviour* chosen = panel ? panel->ClickedTarget() : nullptr;
    // Index 5 is Sell, unless the unit's sixth upgrade was the card chosen there.
    const bool sixthUpgrade = i == 5 && upgrades && upgrades->Upgrade6 && chosen &&
                              &chosen->gameObject() == upgrades->Upgrade6.get();
    if (i == 5 && !sixthUpgrade) {
        sell(*unit);
        return;
    }
    // Nothing happens when the panel shows no unit or the placed unit itself, since neither is an
    // upgrade to buy.
    if (chosen && &chosen->gameObject() != unit)
        upgrade(*unit, *chosen);
}

// Gold rises by the refund, but net worth falls by the whole amount invested: at a half refund on
// 175, gold gains 87 and net worth loses 175. The refund must be taken before totalWorth is
// cleared, and clearing it lets the next unit on this slot start from zero.
void DragHandler::sell(GameObject& unit) {
    Slot* s = componentOf<Slot>(unit.parent());
    ResourceHandler* bank = resourceHandler.get();
    if (!s || !bank)
        return;
    const int refund = refundOf(unit, gameFlow.get());
    const bool full = refund == s->totalWorth;
    push(
        fmt::format("Sold {} for {}% and receveied {} gold", unit.name(), full ? 100 : 50, refund));
    bank->AddGold(refund);
    bank->AddNetworth(-s->totalWorth);
    s->totalWorth = 0;
    if (LegionnaireList* overlay = buildOverlay.get())
        overlay->SwitchToTeamPanel();
    engine().destroy(unit);
}

// Replaces the unit with a copy of the chosen one under the same slot. The price is added to the
// slot's worth instead of replacing it, so a 100 gold unit upgraded for 75 leaves 175 for a later
// refund. Too little gold changes nothing except that the overlay returns to the team cards.
void DragHandler::upgrade(GameObject& unit, BaseBehaviour& to) {
    Slot* s = componentOf<Slot>(unit.parent());
    ResourceHandler* bank = resourceHandler.get();
    LegionnaireList* overlay = buildOverlay.get();
    if (!s || !bank)
        return;
    const int price = to.Price();
    if (bank->Gold() < price) {
        push("Not enough gold", {Currency::Gold});
        if (overlay)
            overlay->SwitchToTeamPanel();
        return;
    }
    const std::string name = to.gameObject().name();
    push(fmt::format("Upgraded {} to {} for {} gold ", unit.name(), name, price), {Currency::Gold});
    bank->PayGold(price);
    s->totalWorth += price;
    bank->AddNetworth(price);
    // The old unit supplies the position, so the copy is made before that unit is destroyed.
    GameObject& copy = engine().instantiate(to.gameObject(), unit.transform().position(),
                                            glm::quat(1, 0, 0, 0), &s->gameObject());
    engine().destroy(unit);
    copy.setActive(true);
    face(copy);
    copy.setName(name);
    if (overlay)
        overlay->SwitchToTeamPanel();
}

}  // namespace kw
