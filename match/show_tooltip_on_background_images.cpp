// Taps on the silhouettes of unaffordable cards.
#include "match/show_tooltip_on_background_images.h"

#include <charconv>
#include <string>

#include "match/click_handler.h"
#include "match/legionnaire_list.h"
#include "match/upgrades_script.h"
#include "menus/text_animation.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

// Answers a tap on a silhouette by showing the matching unit in the info panel and pushing a
// message that it cannot be afforded. The card's index comes from the name of the parent holder.
// onPointerClick looks that index up in the upgrade list of the unit now shown, or else in the
// overlay's ActiveTeamList. The message is pushed even when the index matches no entry, but
// without an overlay the tap does nothing.
void ShowTooltipOnBackgroundImages::describe(TypeBuilder<ShowTooltipOnBackgroundImages>& t) {
    using S = ShowTooltipOnBackgroundImages;
    t.field("buildOverlay", &S::buildOverlay)
        .field("click", &S::click)
        .field("mainTextAnimation", &S::mainTextAnimation)
        .field("tier", &S::tier);
}

void ShowTooltipOnBackgroundImages::lookUp() {
    // Set before the searches and whatever they find, so a tap does not repeat them; an object
    // that was absent stays null.
    lookedUp_ = true;
    Engine& e = engine();
    GameObject* overlay = e.findWithTag("buildOverlay");
    buildOverlay = overlay ? overlay->getComponent<LegionnaireList>() : nullptr;
    GameObject* clickObject = e.find("ClickHandler");
    click = clickObject ? clickObject->getComponent<ClickHandler>() : nullptr;
    GameObject* line = e.findWithTag("TextAnimation");
    GameObject* text = line ? line->findChild("MainText") : nullptr;
    mainTextAnimation = text ? text->getComponent<TextAnimation>() : nullptr;
}

void ShowTooltipOnBackgroundImages::start() {
    lookUp();
}

int ShowTooltipOnBackgroundImages::holderIndex() const {
    const GameObject* holder = gameObject().parent();
    if (!holder)
        return -1;
    const std::string& name = holder->name();
    int index = -1;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole name must be a number: "7" gives 7, while "7a", an empty name or an overflowing
    // number gives -1, which the range checks on tier turn away.
    return error == std::errc() && end == name.data() + name.size() ? index : -1;
}

void ShowTooltipOnBackgroundImages::push(const char* text) {
    if (TextAnimation* line = mainTextAnimation.get())
        line->pushText(text);
}

void ShowTooltipOnBackgroundImages::onPointerClick(const PointerEvent&) {
    // Covers a tap that arrives before start has run.
    if (!lookedUp_)
        lookUp();
    LegionnaireList* overlay = buildOverlay.get();
    ClickHandler* panel = click.get();
    if (!overlay)
        return;
    tier = holderIndex();
    BaseBehaviour* shown = panel ? panel->ClickedTarget() : nullptr;
    const std::string* shownName = shown ? &shown->gameObject().name() : nullptr;
    // The upgrade list applies only while it is active and a real unit is shown; the sell, confirm
    // and empty pictures carry no upgrades of their own.
    if (overlay->updateListActive && shownName && *shownName != kSellPicture &&
        *shownName != kConfirmPicture && *shownName != kEmptyPicture) {
        if (auto* upgrades = shown->gameObject().getComponent<UpgradesScript>()) {
            std::vector<Ref<GameObject>> list = upgrades->makeList();
            // panel needs no further null test here, since a non-null `shown` can only have come
            // from it.
            if (tier >= 0 && tier < static_cast<int>(list.size()))
                if (GameObject* entry = list[static_cast<size_t>(tier)].get())
                    if (auto* record = entry->getComponent<BaseBehaviour>())
                        panel->ChangeInfoTarget(*record);
        }
        push("Can not afford this upgrade");
        // Without this return the mercenary branch would run as well and replace the info target.
        return;
    }
    if (panel && tier >= 0 && tier < static_cast<int>(overlay->ActiveTeamList.size()))
        if (GameObject* entry = overlay->ActiveTeamList[static_cast<size_t>(tier)].get())
            if (auto* record = entry->getComponent<BaseBehaviour>())
                panel->ChangeInfoTarget(*record);
    push("Can not afford this mercenary");
}

}  // namespace kw
