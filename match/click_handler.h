// The selection and info panel: the unit or card the player tapped, and its tooltips.
#pragma once

#include <string>
#include <vector>

#include "common/damage_types.h"
#include "platform/core/component_type.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/picture.h"

namespace kw {

class Animator;
class BaseBehaviour;
class GameFlowScript;
class Image;
class MinionSpawner;
class Text;

// On "ClickHandler". A tap in the 3D scene on a legionnaire, a minion or the King shows that
// unit in the info panel (the object tagged "infoPanel"), refreshed twice a second of real time,
// and a placed legionnaire also opens its upgrade list in the build overlay. A tap on empty
// ground outside the overlay, the info panel and the resource bar closes what the panel shows.
// The panel's two type rows explain the shown armour or damage type, and the wave button shows
// the next wave's minion.
//
// The panel's layout: its first child "Slots" holds eight rows (0 name and picture, 1 damage with
// the melee and ranged pictures, 2 health, 3 damage type, 4 armour type, 5 attack speed, 6
// ability, 7 range); the type rows hold their picture first and their text second. Its child
// "TooltipPanel" holds the twelve type explanations, and its third child is the next-wave
// tooltip.
//
// The component also lets the pointer reach scene objects (slots, units, ground) by giving the
// pointer router a pick through the main camera, so that a dragged card can find the slot under
// it.
class ClickHandler : public Component {
public:
    Ref<Text> damageText;
    Ref<Text> healthText;
    Ref<Text> damageTypeText;
    Ref<Text> armorTypeText;
    Ref<Text> abilityText;
    Ref<Text> abilityTextTitle;
    Ref<Text> attackSpeedText;
    Ref<Text> unitName;
    Ref<Text> attackRangeText;
    Ref<MinionSpawner> minion;
    Ref<GameFlowScript> gameFlow;
    Ref<Image> damageTypeImage;
    Ref<Image> armorTypeImage;
    Ref<Image> damageMeleeImage;
    Ref<Image> damageRangeImage;
    Ref<Image> abilityImage;
    Ref<Image> unitImage;
    Ref<GameObject> infoPanel;
    Ref<GameObject> resourcePanel;
    Picture noAbilityImage;
    Picture chaosDamage;
    Picture normalDamage;
    Picture pierceDamage;
    Picture siegeDamage;
    Picture magicDamage;
    Picture heavyArmor;
    Picture lightArmor;
    Picture mediumArmor;
    Picture fortifiedArmor;
    Picture heroArmor;
    Picture invulnerable;
    Picture unarmored;
    Ref<GameObject> target;
    Ref<GameObject> tooltip;
    Ref<GameObject> tooltipMediumArmor;
    Ref<GameObject> tooltipHeavyArmor;
    Ref<GameObject> tooltipLightArmor;
    Ref<GameObject> tooltipFortifiedArmor;
    Ref<GameObject> tooltipHeroArmor;
    Ref<GameObject> tooltipUnarmored;
    Ref<GameObject> tooltipInvulnerable;
    Ref<GameObject> tooltipPiercing;
    Ref<GameObject> tooltipNormal;
    Ref<GameObject> tooltipMagic;
    Ref<GameObject> tooltipSiege;
    Ref<GameObject> tooltipChaos;
    Ref<Text> targetArmor;
    Ref<Text> targetWeapon;
    Ref<GameObject> nextWaveTooltip;
    Ref<Text> nextUnitName;
    Ref<Text> nextDamageText;
    Ref<Text> nextHealthText;
    Ref<Text> nextDamageTypeText;
    Ref<Text> nextArmorTypeText;
    Ref<Text> nextMinionCountText;
    Ref<Image> tooltipdamageTypeImage;
    Ref<Image> tooltiparmorTypeImage;
    Ref<Image> tooltipdamageMeleeImage;
    Ref<Image> tooltipdamageRangeImage;
    Ref<Image> tooltipunitImage;
    Ref<Animator> infoPanelAnimation;
    Ref<GameObject> buildOverlay;
    Ref<GameObject> kingUpgrades;
    Ref<GameObject> slots;
    Ref<GameObject> armorSlot;
    Ref<GameObject> weaponSlot;
    Ref<GameObject> nextWaveArmorSlot;
    Ref<GameObject> nextWaveWeaponSlot;
    bool nextWaveTooltipActive = false;
    bool statsUpdate = false;
    bool updateWave = false;
    bool updateStats = false;
    Ref<BaseBehaviour> clickedTarget;
    Ref<BaseBehaviour> nextMinion;

    static void describe(TypeBuilder<ClickHandler>& t);

    void start() override;
    void update() override;
    void onDestroy() override;

    void ChangeInfoTarget(Ref<BaseBehaviour> unit);
    void StopCurrentToolTip();
    void StopUpdateStats();
    // Called by a unit's death: the panel closes when it shows that unit.
    void StopDeadTooltip(Ref<BaseBehaviour> unit);
    void StopDisplayTooltip();
    void StopDisplayNextWave();
    void DisplayArmorTooltip();
    void DisplayWeaponTooltip();
    void DisplayNextWaveTooltip();

    BaseBehaviour* ClickedTarget() const;

    // The refresh of the shown unit: at once, then every 0.5 s of real time while it is shown.
    Routine UpdateStats();

    // "Attack Speed: " with the attacks per second to at most two decimals.
    static std::string attackSpeedLabel(float attackSpeed, float multiplier);
    static std::string rangeLabel(int attackRange);

private:
    void lookUp();
    void wireButtons();
    void tap(glm::vec2 at);
    void refresh(const BaseBehaviour& unit);
    void showTypes(const BaseBehaviour& unit, Text* damageType, Text* armorType, Image* damagePic,
                   Image* armorPic);
    void showReach(int attackRange, Image* melee, Image* ranged);
    void displayTypeTooltip(bool armour);
    GameObject* typeEntry(const std::string& name) const;
    Picture armourPicture(ArmorType type) const;
    // The unit's own ability picture, else its ability kind's, else noAbilityImage.
    Picture abilityPicture(const BaseBehaviour& unit) const;
    Picture damagePicture(DamageType type) const;
    void setPanelMode(bool shown);

    std::vector<RaycastHit> hits_;  // reused by every tap
    bool lookedUp_ = false;
    bool installedPick_ = false;
};

}  // namespace kw
