// The team showcase: a scrolling list of every unit of one team, or of the waves' minions, with
// the stats of their templates.
#pragma once

#include <string>

#include "platform/core/component_type.h"
#include "platform/ui/picture.h"

namespace kw {

class ScrollView;
class Text;

// Sits on the list object, whose children are the fixed entries of the list (kEntries of them).
// Each entry has the children "Image", "Armortype", "Attackspeed", "Attacktype", "Damage",
// "Hitpoints", "Gold", "UnitName", "DMGImage", "AbilityImage", "Ability" and "Tier". The team
// containers hold the tier units in order; each tier unit's upgrade links name the templates of
// its upgrades. Units are read, never run: the containers stay inactive in the menu.
class UnitFillerScript : public Component {
public:
    static constexpr int kEntries = 30;
    // The showcase draws the ranged icon above this range; combat has its own, longer, limit.
    static constexpr int kShowcaseRangedAbove = 8;

    Ref<GameObject> humans;
    Ref<GameObject> orcs;
    Ref<GameObject> nature;
    Ref<GameObject> undead;
    Ref<GameObject> waves;
    Picture rangeImg;
    Picture meleeImg;
    Picture noAbilityImage;
    Ref<Text> teamText;
    Ref<ScrollView> unitMenu;
    int count = 0;

    static void describe(TypeBuilder<UnitFillerScript>& t);

    void start() override;

    // "Humans", "Orcs", "Nature", "Undead" or "Waves"; any other name leaves every entry hidden.
    void ShowTeam(std::string team);
    // Fills entry `number` from the unit (a template or a copy of one). `upgrade` is the upgrade
    // label (1, 1.1, 2.2 ...); `isUpgrade` marks a team's base unit, whose tier line carries no
    // upgrade label.
    void AddUnit(Ref<GameObject> unit, int number, float upgrade, int tier, bool isUpgrade);
    // Shows every entry again with no ability.
    void ActivateAll();

private:
    // Adds the unit at the next free entry, refusing quietly once the list is full.
    void addNext(GameObject* unit, float upgrade, int tier, bool isUpgrade);
    void scrollToTop();
};

}  // namespace kw
