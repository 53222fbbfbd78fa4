// Selection by tap, the info panel's refresh, the type tooltips and the next-wave tooltip.
#include "match/click_handler.h"

#include <cmath>

#include <fmt/format.h>

#include "common/unit_roles.h"
#include "match/game_flow_script.h"
#include "match/king_upgrades.h"
#include "match/legionnaire_list.h"
#include "match/minion_spawner.h"
#include "match/scene_pick.h"
#include "match/upgrades_script.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_group.h"
#include "platform/ui/widget_rect.h"
#include "units/base_behaviour.h"
#include "units/unit_pictures.h"

namespace kw {

// The routine's name must stay equal to the string that ChangeInfoTarget passes to stopRoutine and
// startRoutine.
void ClickHandler::describe(TypeBuilder<ClickHandler>& t) {
    using C = ClickHandler;
    t.field("damageText", &C::damageText)
        .field("healthText", &C::healthText)
        .field("damageTypeText", &C::damageTypeText)
        .field("armorTypeText", &C::armorTypeText)
        .field("abilityText", &C::abilityText)
        .field("abilityTextTitle", &C::abilityTextTitle)
        .field("attackSpeedText", &C::attackSpeedText)
        .field("unitName", &C::unitName)
        .field("attackRangeText", &C::attackRangeText)
        .field("minion", &C::minion)
        .field("gameFlow", &C::gameFlow)
        .field("damageTypeImage", &C::damageTypeImage)
        .field("armorTypeImage", &C::armorTypeImage)
        .field("damageMeleeImage", &C::damageMeleeImage)
        .field("damageRangeImage", &C::damageRangeImage)
        .field("abilityImage", &C::abilityImage)
        .field("unitImage", &C::unitImage)
        .field("infoPanel", &C::infoPanel)
        .field("resourcePanel", &C::resourcePanel)
        .field("noAbilityImage", &C::noAbilityImage)
        .field("chaosDamage", &C::chaosDamage)
        .field("normalDamage", &C::normalDamage)
        .field("pierceDamage", &C::pierceDamage)
        .field("siegeDamage", &C::siegeDamage)
        .field("magicDamage", &C::magicDamage)
        .field("heavyArmor", &C::heavyArmor)
        .field("lightArmor", &C::lightArmor)
        .field("mediumArmor", &C::mediumArmor)
        .field("fortifiedArmor", &C::fortifiedArmor)
        .field("heroArmor", &C::heroArmor)
        .field("invulnerable", &C::invulnerable)
        .field("unarmored", &C::unarmored)
        .field("target", &C::target)
        .field("tooltip", &C::tooltip)
        .field("tooltipMediumArmor", &C::tooltipMediumArmor)
        .field("tooltipHeavyArmor", &C::tooltipHeavyArmor)
        .field("tooltipLightArmor", &C::tooltipLightArmor)
        .field("tooltipFortifiedArmor", &C::tooltipFortifiedArmor)
        .field("tooltipHeroArmor", &C::tooltipHeroArmor)
        .field("tooltipUnarmored", &C::tooltipUnarmored)
        .field("tooltipInvulnerable", &C::tooltipInvulnerable)
        .field("tooltipPiercing", &C::tooltipPiercing)
        .field("tooltipNormal", &C::tooltipNormal)
        .field("tooltipMagic", &C::tooltipMagic)
        .field("tooltipSiege", &C::tooltipSiege)
        .field("tooltipChaos", &C::tooltipChaos)
        .field("targetArmor", &C::targetArmor)
        .field("targetWeapon", &C::targetWeapon)
        .field("nextWaveTooltip", &C::nextWaveTooltip)
        .field("nextUnitName", &C::nextUnitName)
        .field("nextDamageText", &C::nextDamageText)
        .field("nextHealthText", &C::nextHealthText)
        .field("nextDamageTypeText", &C::nextDamageTypeText)
        .field("nextArmorTypeText", &C::nextArmorTypeText)
        .field("nextMinionCountText", &C::nextMinionCountText)
        .field("tooltipdamageTypeImage", &C::tooltipdamageTypeImage)
        .field("tooltiparmorTypeImage", &C::tooltiparmorTypeImage)
        .field("tooltipdamageMeleeImage", &C::tooltipdamageMeleeImage)
        .field("tooltipdamageRangeImage", &C::tooltipdamageRangeImage)
        .field("tooltipunitImage", &C::tooltipunitImage)
        .field("infoPanelAnimation", &C::infoPanelAnimation)
        .field("buildOverlay", &C::buildOverlay)
        .field("kingUpgrades", &C::kingUpgrades)
        .field("slots", &C::slots)
        .field("armorSlot", &C::armorSlot)
        .field("weaponSlot", &C::weaponSlot)
        .field("nextWaveArmorSlot", &C::nextWaveArmorSlot)
        .field("nextWaveWeaponSlot", &C::nextWaveWeaponSlot)
        .field("nextWaveTooltipActive", &C::nextWaveTooltipActive)
        .field("statsUpdate", &C::statsUpdate)
        .field("updateWave", &C::updateWave)
        .field("updateStats", &C::updateStats)
        .field("clickedTarget", &C::clickedTarget)
        .field("nextMinion", &C::nextMinion)
        .operation("ChangeInfoTarget", &C::ChangeInfoTarget)
        .operation("StopCurrentToolTip", &C::StopCurrentToolTip)
        .operation("StopUpdateStats", &C::StopUpdateStats)
        .operation("StopDeadTooltip", &C::StopDeadTooltip)
        .operation("StopDisplayTooltip", &C::StopDisplayTooltip)
        .operation("StopDisplayNextWave", &C::StopDisplayNextWave)
        .operation("DisplayArmorTooltip", &C::DisplayArmorTooltip)
        .operation("DisplayWeaponTooltip", &C::DisplayWeaponTooltip)
        .operation("DisplayNextWaveTooltip", &C::DisplayNextWaveTooltip)
        .routine("UpdateStats", &C::UpdateStats);
}

namespace {

// Finds a component on a named child. A missing holder, child or component gives null, so lookUp
// can chain these calls without checks.
template <class C>
C* componentIn(GameObject* holder, std::string_view name) {
    GameObject* o = holder ? holder->findChild(name) : nullptr;
    return o ? o->getComponent<C>() : nullptr;
}

// The same by child position, for rows whose parts are told apart only by their order.
template <class C>
C* componentAt(GameObject* holder, int index) {
    GameObject* o = holder ? holder->child(index) : nullptr;
    return o ? o->getComponent<C>() : nullptr;
}

// An unbound text is skipped, so a panel that lacks a row still fills the others.
void setText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.get())
        t->text = std::move(value);
}

void setPicture(const Ref<Image>& image, const Picture& picture) {
    if (Image* i = image.get())
        i->sprite = picture;
}

// Switches the image's whole object on or off, including whatever hangs below it.
void showImage(const Ref<Image>& image, bool visible) {
    if (Image* i = image.get())
        i->gameObject().setActive(visible);
}

// Empty when the unit has no Image. Callers that must not blank the panel's picture test for that
// before they assign it.
Picture ownPicture(const BaseBehaviour& unit) {
    const Image* image = unit.gameObject().getComponent<Image>();
    return image ? image->sprite : Picture{};
}

// Whole numbers as the panel shows them: truncated toward zero.
int whole(float v) {
    return static_cast<int>(v);
}

// A missing object contains no point, so a tap counts as outside it.
bool contains(const GameObject* object, glm::vec2 at) {
    return object && screenRectOf(*object).contains(at);
}

}  // namespace

Picture ClickHandler::abilityPicture(const BaseBehaviour& unit) const {
    // A picture the unit names wins (the King's bought spell); then its ability's kind.
    if (!unit.abilityImage.empty())
        return unit.abilityImage;
    if (std::string kind = abilityPictureOf(unit.gameObject()); !kind.empty())
        return Picture{std::move(kind)};
    return noAbilityImage;
}

std::string ClickHandler::attackSpeedLabel(float attackSpeed, float multiplier) {
    // The 0.01 keeps a value such as 1.15, stored as 1.1499..., from showing as 1.14.
    const int hundredths = static_cast<int>(attackSpeed * multiplier * 100.0f + 0.01f);
    return fmt::format("Attack Speed: {}", static_cast<double>(hundredths) / 100.0);
}

// A range of 10 still reads as melee and 11 is the first to show a number. showReach uses the same
// limit for its icons, so the two have to change together.
std::string ClickHandler::rangeLabel(int attackRange) {
    return attackRange > 10 ? fmt::format("Range: {}", attackRange) : "Range:    Melee";
}

// Binds the panel by its layout: rows of "Slots" by position, the parts inside a row by name.
// Reordering the rows would bind the wrong texts or none. What is not found stays null and the
// setters skip it. The flag is set first, so the search is not repeated by later calls even if
// parts were missing.
void ClickHandler::lookUp() {
    lookedUp_ = true;
    Engine& e = engine();
    infoPanel = e.findWithTag("infoPanel");
    GameObject* panel = infoPanel.get();
    infoPanelAnimation = panel ? panel->getComponent<Animator>() : nullptr;
    slots = panel ? panel->findChild("Slots") : nullptr;
    GameObject* rows = slots.get();
    auto row = [rows](int i) { return rows ? rows->child(i) : nullptr; };
    unitName = componentIn<Text>(row(0), "UnitNameText");
    unitImage = componentIn<Image>(row(0), "UnitImage");
    damageText = componentIn<Text>(row(1), "DamageText");
    damageRangeImage = componentIn<Image>(row(1), "DamageRangeImage");
    damageMeleeImage = componentIn<Image>(row(1), "DamageMeleeImage");
    healthText = componentIn<Text>(row(2), "HealthText");
    damageTypeText = componentIn<Text>(row(3), "DamageTypeText");
    damageTypeImage = componentIn<Image>(row(3), "DamageTypeImage");
    armorTypeText = componentIn<Text>(row(4), "ArmorTypeText");
    armorTypeImage = componentIn<Image>(row(4), "ArmorTypeImage");
    attackSpeedText = componentIn<Text>(row(5), "AttackSpeedText");
    abilityText = componentIn<Text>(row(6), "AbilityText");
    abilityTextTitle = componentIn<Text>(row(6), "AbilityTitle");
    abilityImage = componentIn<Image>(row(6), "AbilityImage");
    attackRangeText = componentIn<Text>(row(7), "AttackRangeText");
    // These are the rows that hold the type texts bound above; displayTypeTooltip reads the type
    // back from them.
    weaponSlot = row(3);
    armorSlot = row(4);

    tooltip = panel ? panel->findChild("TooltipPanel") : nullptr;
    if (GameObject* types = tooltip.get()) {
        // The order is that of the children of "TooltipPanel": child 0 is medium armour, child 11
        // chaos damage. Inserting a child there shifts every later entry unless this list changes
        // too.
        Ref<GameObject>* entries[] = {
            &tooltipMediumArmor, &tooltipHeavyArmor, &tooltipLightArmor,   &tooltipFortifiedArmor,
            &tooltipHeroArmor,   &tooltipUnarmored,  &tooltipInvulnerable, &tooltipPiercing,
            &tooltipNormal,      &tooltipMagic,      &tooltipSiege,        &tooltipChaos};
        for (int i = 0; i < 12; ++i)
            *entries[i] = types->child(i);
        // The next-wave panel is found by position, as the third child of the object that holds
        // "TooltipPanel".
        nextWaveTooltip = types->parent() ? types->parent()->child(2) : nullptr;
    }
    if (GameObject* next = nextWaveTooltip.get()) {
        // In each line child 1 is the text and child 0 the icon. The damage line has a second icon
        // at child 2, so that melee and ranged can be switched.
        auto line = [next](int i) { return next->child(i); };
        nextUnitName = componentAt<Text>(line(0), 1);
        nextDamageText = componentAt<Text>(line(1), 1);
        nextHealthText = componentAt<Text>(line(2), 1);
        nextDamageTypeText = componentAt<Text>(line(3), 1);
        nextArmorTypeText = componentAt<Text>(line(4), 1);
        nextMinionCountText = componentAt<Text>(line(5), 1);
        tooltipunitImage = componentAt<Image>(line(0), 0);
        tooltipdamageMeleeImage = componentAt<Image>(line(1), 0);
        tooltipdamageRangeImage = componentAt<Image>(line(1), 2);
        tooltipdamageTypeImage = componentAt<Image>(line(3), 0);
        tooltiparmorTypeImage = componentAt<Image>(line(4), 0);
        nextWaveWeaponSlot = line(3);
        nextWaveArmorSlot = line(4);
    }
    resourcePanel = e.find("ResourcePanel");
    buildOverlay = e.findWithTag("buildOverlay");
    kingUpgrades = e.find("KingOverlay");
    // The flow script sits on "GameFlow" itself, the spawner with the wave table on its first
    // child.
    GameObject* flow = e.find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    minion = componentAt<MinionSpawner>(flow, 0);
}

// Needs the slots that lookUp found. Each call adds listeners, so it belongs in start alone; a
// second call would register every operation twice.
void ClickHandler::wireButtons() {
    Ref<ClickHandler> self(*this);
    auto wire = [&self](GameObject* object, void (ClickHandler::*operation)()) {
        if (Button* button = object ? object->getComponent<Button>() : nullptr)
            button->onClick.addListener([self, operation] {
                // The listener holds a reference instead of `this` and tests it at each press, so
                // a button that outlives this component does nothing.
                if (ClickHandler* panel = self.get())
                    (panel->*operation)();
            });
    };
    // The stats rows and the next-wave rows share the same two operations; displayTypeTooltip
    // tells them apart by nextWaveTooltipActive.
    wire(weaponSlot.get(), &ClickHandler::DisplayWeaponTooltip);
    wire(armorSlot.get(), &ClickHandler::DisplayArmorTooltip);
    wire(nextWaveWeaponSlot.get(), &ClickHandler::DisplayWeaponTooltip);
    wire(nextWaveArmorSlot.get(), &ClickHandler::DisplayArmorTooltip);
    wire(engine().find("NextWaveInfoBtn"), &ClickHandler::DisplayNextWaveTooltip);
}

void ClickHandler::start() {
    lookUp();
    show(tooltip, false);
    setPanelMode(false);
    // The panel's buttons sit in the canvas, which content cannot bind to this root object.
    wireButtons();
    // The router sees scene objects only through a pick; the match scene's slots and units need
    // it for drags and hovers.
    if (auto* router = engine().system<PointerRouter>()) {
        Engine* e = &engine();
        // The callback captures the engine and a hit buffer of its own, not this component. The
        // buffer is kept between calls so that it can be reused, which is why the lambda is
        // mutable.
        router->setSceneRaycast([e, hits = std::vector<RaycastHit>()](glm::vec2 at) mutable {
            return pickSceneObject(*e, at, hits);
        });
        installedPick_ = true;
    }
}

// Removes the scene pick only if this component installed it, so one that never got that far does
// not clear a pick set by someone else.
void ClickHandler::onDestroy() {
    if (installedPick_)
        if (auto* router = engine().system<PointerRouter>())
            router->setSceneRaycast(nullptr);
}

void ClickHandler::update() {
    const InputState& input = engine().input();
    if (input.pointerDown())
        tap(input.pointerPosition());
}

// A tap on a unit selects it; a tap on a widget or on other scene objects goes on to close what is
// open, one layer at a time.
void ClickHandler::tap(glm::vec2 at) {
    if (!lookedUp_)
        lookUp();
    // A unit drawn behind a widget is not selected by a tap on the widget: the card or button
    // takes it, and the tap counts as one on the ground.
    const PointerRouter* router = engine().system<PointerRouter>();
    const bool overWidget = router && router->isPointerOverWidget();
    GameObject* hit = overWidget ? nullptr : pickSceneObject(engine(), at, hits_);
    // Neither a scene object nor a widget was hit: such a tap changes nothing and leaves open
    // panels open.
    if (!hit && !overWidget)
        return;
    auto* kingShop = kingUpgrades ? kingUpgrades->getComponent<KingUpgrades>() : nullptr;
    auto* overlay = buildOverlay ? buildOverlay->getComponent<LegionnaireList>() : nullptr;
    if (hit && (hit->compareTag(kLegionnaireTag) || hit->compareTag(kMinionTag))) {
        // Switched off for any unit first and on again only for the King, so moving the selection
        // from the King to another unit clears it.
        if (kingShop)
            kingShop->IsQuestionMarkActive(false);
        // Tested before the tag, because the King also carries the legionnaire tag and would
        // otherwise be offered an upgrade list.
        if (hit->name() == "King") {
            if (kingShop)
                kingShop->IsQuestionMarkActive(true);
        } else if (hit->compareTag(kLegionnaireTag)) {
            // A legionnaire without upgrades, such as a retagged minion that has no
            // UpgradesScript, leaves the overlay's current list in place.
            if (auto* upgrades = hit->getComponent<UpgradesScript>(); upgrades && overlay)
                overlay->switchToUpgradeList(upgrades->makeList(), *hit);
        }
        if (auto* record = hit->getComponent<BaseBehaviour>())
            ChangeInfoTarget(*record);
        return;
    }
    // While the overlay has no active team list, a tap beside the units closes nothing, the info
    // panel included.
    if (!overlay || overlay->ActiveTeamList.empty())
        return;
    // A tap outside the overlay takes it from an upgrade list back to the team's cards; a tap
    // inside must not, or the card under the finger would change.
    if (!contains(buildOverlay.get(), at)) {
        overlay->SwitchToTeamPanel();
        GameObject* spells = kingUpgrades ? kingUpgrades->child(1) : nullptr;
        if (kingShop && !contains(spells, at))
            kingShop->IsQuestionMarkActive(false);
    }
    // The info panel's own buttons handle taps inside it. Closing here as well would undo a type
    // tooltip opened by the same tap.
    if (contains(infoPanel.get(), at))
        return;
    // Only one layer closes per tap. With a unit's armour tooltip open, the first tap brings back
    // the stats rows (updateStats) and the second closes the panel (statsUpdate).
    if (!contains(resourcePanel.get(), at)) {
        if (updateStats)
            StopDisplayTooltip();
        else if (nextWaveTooltipActive)
            StopDisplayNextWave();
        else if (statsUpdate)
            StopCurrentToolTip();
    }
}

void ClickHandler::setPanelMode(bool shown) {
    if (Animator* a = infoPanelAnimation.get())
        a->setBool("panelmode", shown);
    // The panel's group hides the whole panel, whatever rows are left switched on: closing a
    // type tooltip shows the stats rows again even when no unit is shown.
    if (WidgetGroup* group = infoPanel ? infoPanel->getComponent<WidgetGroup>() : nullptr) {
        group->alpha = shown ? 1.0f : 0.0f;
        // Alpha alone would leave an unseen panel still catching pointer hits meant for the scene
        // behind it.
        group->blocksRaycasts = shown;
    }
}

// The order matters: the old display is closed while its flag is still set, the old routine is
// stopped, and the new target is stored before the routine that reads it starts.
void ClickHandler::ChangeInfoTarget(Ref<BaseBehaviour> unit) {
    if (!lookedUp_)
        lookUp();
    if (statsUpdate)
        StopCurrentToolTip();
    // One refresh serves the shown unit: the one for the unit shown before ends here, not at
    // its next wake, when the flag would already be set again for the new one.
    stopRoutine("UpdateStats");
    clickedTarget = unit;
    startRoutine("UpdateStats", UpdateStats());
}

// The switch has no default, so the empty picture at the end serves only a value outside the
// enumeration.
Picture ClickHandler::armourPicture(ArmorType type) const {
    switch (type) {
        case ArmorType::Unarmored:
            return unarmored;
        case ArmorType::Light:
            return lightArmor;
        case ArmorType::Medium:
            return mediumArmor;
        case ArmorType::Heavy:
            return heavyArmor;
        case ArmorType::Fortified:
            return fortifiedArmor;
        case ArmorType::Hero:
            return heroArmor;
        case ArmorType::Invulnerable:
            return invulnerable;
    }
    return {};
}

Picture ClickHandler::damagePicture(DamageType type) const {
    switch (type) {
        case DamageType::Piercing:
            return pierceDamage;
        case DamageType::Normal:
            return normalDamage;
        case DamageType::Magic:
            return magicDamage;
        case DamageType::Siege:
            return siegeDamage;
        case DamageType::Chaos:
            return chaosDamage;
    }
    return {};
}

// Uses the same limit as rangeLabel. One icon goes on and the other off, so a unit shown earlier
// cannot leave both lit; either pointer may be null.
void ClickHandler::showReach(int attackRange, Image* melee, Image* ranged) {
    const bool isRanged = attackRange > 10;
    if (ranged)
        ranged->gameObject().setActive(isRanged);
    if (melee)
        melee->gameObject().setActive(!isRanged);
}

// Rewrites only the figures that can change while a unit is shown; UpdateStats writes the rest
// once. Both parts are cut separately: base 12.7 and bonus 3.9 read "12 + 3", although the sum is
// 16.6.
void ClickHandler::refresh(const BaseBehaviour& unit) {
    setText(healthText, fmt::format("{} / {}", whole(unit.Hitpoint()), whole(unit.MaxHitpoint())));
    setText(damageText,
            fmt::format("{} + {}", whole(unit.BaseDamage()), whole(unit.BonusDamage())));
    setText(attackSpeedText, attackSpeedLabel(unit.AttackSpeed(), unit.bonusAttackSpeedMultiplier));
}

// Opens the panel, fills in the fixed texts and pictures once, then refreshes the changing figures
// every half second. It ends when statsUpdate is cleared, when the unit is gone, or at once for a
// placeholder card.
Routine ClickHandler::UpdateStats() {
    if (Animator* a = infoPanelAnimation.get())
        a->restart();
    setPanelMode(true);
    // Set before the early exits: for a placeholder card the routine ends at once, but the flag
    // stays set and lets a later tap close the panel.
    statsUpdate = true;
    show(nextWaveTooltip, false);
    show(slots, true);
    // From here on, taps and the type rows refer to the unit's stats and no longer to the next
    // wave.
    nextWaveTooltipActive = false;

    // This pointer is used only up to the first wait. The unit may be destroyed during a wait, so
    // the loop fetches it again each time round.
    const BaseBehaviour* shown = clickedTarget.get();
    if (!shown)
        co_return;
    const std::string& name = shown->gameObject().name();
    setText(unitName, name);
    // Matches "tier" anywhere in the name, in lower case, so a real unit whose name contained it
    // would be shown as a placeholder too.
    if (name.find("tier") != std::string::npos) {
        // The random team's placeholder cards: the unit is drawn only when it is placed.
        for (const Ref<Text>& t : {damageTypeText, armorTypeText, abilityTextTitle, healthText,
                                   damageText, attackSpeedText, attackRangeText})
            setText(t, "???");
        setText(abilityText, "");
        setPicture(damageTypeImage, noAbilityImage);
        setPicture(armorTypeImage, noAbilityImage);
        setPicture(abilityImage, noAbilityImage);
        showImage(damageMeleeImage, true);
        showImage(damageRangeImage, false);
        setPicture(unitImage, ownPicture(*shown));
        co_return;
    }
    setText(damageTypeText, std::string(damageTypeName(shown->DamageType())));
    setText(armorTypeText, std::string(armorTypeName(shown->ArmorType())));
    setPicture(armorTypeImage, armourPicture(shown->ArmorType()));
    setPicture(damageTypeImage, damagePicture(shown->DamageType()));
    setText(attackRangeText, rangeLabel(shown->AttackRange()));
    showReach(shown->AttackRange(), damageMeleeImage.get(), damageRangeImage.get());
    // A unit without an image of its own leaves the panel's picture as it was.
    if (Picture own = ownPicture(*shown); !own.empty())
        setPicture(unitImage, own);
    setText(abilityText, shown->abilityTooltip);
    setText(abilityTextTitle, shown->abilityName.empty() ? "No Ability" : shown->abilityName);
    setPicture(abilityImage, abilityPicture(*shown));

    // Clearing the flag does not wake the routine; it notices at the end of the current wait, up
    // to half a second later.
    while (statsUpdate) {
        const BaseBehaviour* unit = clickedTarget.get();
        // A unit sold or upgraded away is gone: nothing is left to show.
        if (!unit) {
            StopUpdateStats();
            co_return;
        }
        refresh(*unit);
        co_await waitRealSeconds(0.5);
    }
}

// The target is kept when the panel closes, so a non-null result does not mean that the unit is
// being shown.
BaseBehaviour* ClickHandler::ClickedTarget() const {
    return clickedTarget.get();
}

// Does nothing while the next-wave panel is up, because DisplayNextWaveTooltip has cleared
// statsUpdate.
void ClickHandler::StopCurrentToolTip() {
    if (statsUpdate)
        StopUpdateStats();
}

// Closes the panel without asking what is open. The refresh routine is not stopped here; it runs
// out by itself once it sees the cleared flag.
void ClickHandler::StopUpdateStats() {
    statsUpdate = false;
    show(slots, false);
    show(tooltip, false);
    show(target, false);
    show(nextWaveTooltip, false);
    setPanelMode(false);
    if (Animator* a = infoPanelAnimation.get())
        a->restart();
}

// Closes the panel only if the given unit is the one last selected. The null test keeps an empty
// argument from matching an empty target.
void ClickHandler::StopDeadTooltip(Ref<BaseBehaviour> unit) {
    if (unit && unit == clickedTarget)
        StopCurrentToolTip();
}

GameObject* ClickHandler::typeEntry(const std::string& name) const {
    const std::pair<const char*, const Ref<GameObject>*> entries[] = {
        {"Medium", &tooltipMediumArmor},
        {"Light", &tooltipLightArmor},
        {"Heavy", &tooltipHeavyArmor},
        {"Unarmored", &tooltipUnarmored},
        {"Hero", &tooltipHeroArmor},
        {"Invulnerable", &tooltipInvulnerable},
        {"Fortified", &tooltipFortifiedArmor},
        {"Piercing", &tooltipPiercing},
        {"Normal", &tooltipNormal},
        {"Magic", &tooltipMagic},
        {"Siege", &tooltipSiege},
        {"Chaos", &tooltipChaos}};
    for (const auto& [entryName, entry] : entries)
        if (name == entryName)
            return entry->get();
    return nullptr;
}

// Replaces the open rows with the explanation of one type. If the armour row reads "Heavy", that
// text selects tooltipHeavyArmor, which is switched on and remembered in `target` so that it can
// be hidden later.
void ClickHandler::displayTypeTooltip(bool armour) {
    if (!lookedUp_)
        lookUp();
    show(tooltip, true);
    GameObject* row = nullptr;
    if (nextWaveTooltipActive) {
        row = (armour ? nextWaveArmorSlot : nextWaveWeaponSlot).get();
        // The panel is hidden but nextWaveTooltipActive stays true, so the next closing tap
        // reaches StopDisplayNextWave, where updateWave brings the panel back.
        show(nextWaveTooltip, false);
        updateWave = true;
    } else {
        row = (armour ? armorSlot : weaponSlot).get();
        show(slots, false);
        updateStats = true;
    }
    // The type text must be the row's second child here, while lookUp finds the same text of a
    // stats row by name.
    Text* text = componentAt<Text>(row, 1);
    (armour ? targetArmor : targetWeapon) = text;
    if (GameObject* entry = text ? typeEntry(text->text) : nullptr) {
        entry->setActive(true);
        target = entry;
    }
}

void ClickHandler::DisplayArmorTooltip() {
    displayTypeTooltip(true);
}

void ClickHandler::DisplayWeaponTooltip() {
    // `target` may be the next-wave panel itself, which is harmless: displayTypeTooltip hides that
    // panel anyway before it shows the entry.
    show(target, false);
    displayTypeTooltip(false);
}

// Returns from a type tooltip to the stats rows. statsUpdate is left alone: the refresh went on
// behind the tooltip, so the figures are already current.
void ClickHandler::StopDisplayTooltip() {
    show(target, false);
    show(nextWaveTooltip, false);
    show(slots, true);
    updateStats = false;
    show(tooltip, false);
}

// Closes in two steps: with a type tooltip open, the first call goes back to the wave panel and
// the next one closes it. `target` is hidden first because it can be the wave panel, which the
// first branch must then show again.
void ClickHandler::StopDisplayNextWave() {
    show(target, false);
    if (updateWave) {
        show(tooltip, false);
        updateWave = false;
        show(nextWaveTooltip, true);
    } else {
        show(nextWaveTooltip, false);
        nextWaveTooltipActive = false;
        setPanelMode(false);
    }
}

void ClickHandler::DisplayNextWaveTooltip() {
    if (!lookedUp_)
        lookUp();
    // A type tooltip may still be open from either panel; its entry and frame have to go before
    // the wave rows appear.
    if (tooltip && tooltip->activeSelf()) {
        show(tooltip, false);
        show(target, false);
    }
    setPanelMode(true);
    show(slots, false);
    show(nextWaveTooltip, true);
    nextWaveTooltipActive = true;
    // Lets a running UpdateStats end at its next wake. Calling StopUpdateStats instead would hide
    // the panel that was just opened.
    statsUpdate = false;
    // Stored as the target so that the closing operations, which hide `target`, cover this panel
    // as well.
    target = nextWaveTooltip;

    // The wave number serves directly as a zero-based index and stops at 29: wave 12 reads entry
    // 12, while 30 and 45 both read entry 29. If the table is shorter than that, the panel stays
    // open with its earlier contents.
    const int wave = gameFlow ? gameFlow->WaveNumber() : 0;
    const int i = wave < 30 ? wave : 29;
    const MinionSpawner* table = minion.get();
    if (!table || i >= static_cast<int>(table->minions.size()))
        return;
    GameObject* next = table->minions[static_cast<size_t>(i)].get();
    nextMinion = next ? next->getComponent<BaseBehaviour>() : nullptr;
    // The counts are a separate list, so their length is checked on its own.
    if (i < static_cast<int>(table->amount.size()))
        setText(nextMinionCountText, fmt::format("{}", table->amount[static_cast<size_t>(i)]));
    const BaseBehaviour* unit = nextMinion.get();
    if (!unit)
        return;
    setText(nextDamageTypeText, std::string(damageTypeName(unit->DamageType())));
    setText(nextArmorTypeText, std::string(armorTypeName(unit->ArmorType())));
    // `next` cannot be null here, since the unit checked above was read from it.
    setText(nextUnitName, next->name());
    setPicture(tooltipdamageTypeImage, damagePicture(unit->DamageType()));
    setPicture(tooltiparmorTypeImage, armourPicture(unit->ArmorType()));
    if (Picture own = ownPicture(*unit); !own.empty())
        setPicture(tooltipunitImage, own);
    // Health and damage are both scaled by the difficulty and then cut: at 1.2, 250 hit points
    // show as 300 and 12 damage as 14. Without a flow script the plain values are shown.
    const float difficulty = gameFlow ? gameFlow->Difficulty() : 1.0f;
    setText(nextHealthText, fmt::format("{}", whole(unit->MaxHitpoint() * difficulty)));
    setText(nextDamageText, fmt::format("{}", whole(unit->BaseDamage() * difficulty)));
    showReach(unit->AttackRange(), tooltipdamageMeleeImage.get(), tooltipdamageRangeImage.get());
}

}  // namespace kw
