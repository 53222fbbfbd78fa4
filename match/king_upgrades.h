// The king shop: three repeatable upgrades of the King and one king spell, paid in ore.
#pragma once

#include <initializer_list>

#include <string>
#include "menus/currency.h"

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

class BaseBehaviour;
class Button;
class ResourceHandler;
class TextAnimation;

// On "KingOverlay". Its first child holds the upgrade buttons (0 hit points, 1 damage, 2
// regeneration, each with the texts "CostText" and "InfoText"), its second child the four spell
// buttons (Thorns, Bounce, Heal, Cone of Fire, each with an image "Icon"); both groups show
// while their animators' "Activated" is set. Each upgrade costs `upgradeCost` ore, raises the
// gold income by 3 and can be bought `maxUpgrades` times; one spell can be bought for
// `spellCost` ore, once per match. The question mark over the map ("Questionmark" of "Map")
// shows while a spell can still be bought.
class KingUpgrades : public Component {
public:
    Ref<BaseBehaviour> kingstats;
    Ref<ResourceHandler> bank;
    int upgradeCost = 50;
    int hitpointsIncrease = 0;
    int hpregIncrease = 0;
    int dmgIncrease = 0;
    int hitpointsIncreases = 0;
    int hpregIncreases = 0;
    int dmgIncreases = 0;
    int spellCost = 150;
    int maxUpgrades = 30;
    bool boughtSpell = false;
    glm::vec4 transparent{0.0f, 0.0f, 0.0f, 0.0f};
    Ref<Button> hitpointsBtn;
    Ref<Button> hpregBtn;
    Ref<Button> dmgBtn;
    Ref<GameObject> kingspellBtns;
    Ref<GameObject> kingUpgradeBtns;
    Ref<GameObject> largeQuestionMark;
    Ref<GameObject> king;
    Ref<TextAnimation> mainTextAnimation;

    // The gold income each upgrade adds, whatever its kind.
    static constexpr int kIncomePerUpgrade = 3;

    static void describe(TypeBuilder<KingUpgrades>& t);

    void start() override;

    void UpgradeHitpoints();
    void UpgradeAttackDamage();
    void UpgradeHealthReg();
    void BuySpell1();
    void BuySpell2();
    void BuySpell3();
    void BuySpell4();
    // Each unmaxed upgrade button is interactable exactly when the ore pays for it.
    void UpdateCanAffordUpgrade();
    // The question mark shows exactly when no spell is bought and the ore pays for one.
    void UpdateCanAffordSpell();
    // Shows the spell buttons when the King was tapped while a spell can be bought, else the
    // upgrade buttons.
    void IsQuestionMarkActive(bool pressedKing);

private:
    enum class Kind { Hitpoints, Damage, HealthReg };
    void upgrade(Kind kind);
    // The common steps of a spell purchase around what the spell itself gives the King.
    bool beginSpell(const std::string& name);
    void finishSpell(const std::string& abilityName, const std::string& tooltip, int button);
    // A new ability component of a registered type on the King, its fields set by name;
    // none when the type is not registered.
    Component* addKingAbility(const std::string& typeName, const Json& fields);
    BaseBehaviour* kingUnit();
    // A message, with the icons of the currencies it spends or earns.
    void push(const std::string& text, std::initializer_list<Currency> currencies = {});
    bool lookedUp_ = false;
};

}  // namespace kw
