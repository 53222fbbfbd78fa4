// The king shop's purchases and the marks of what the player's ore can buy.
#include "match/king_upgrades.h"

#include <fmt/format.h>

#include "abilities/ability.h"
#include "common/unit_roles.h"
#include "match/resource_handler.h"
#include "menus/text_animation.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "units/base_behaviour.h"

namespace kw {

// Turns ore into lasting improvements of the King and keeps the shop's buttons in step with the
// purse. start finds the ledger, the buttons and the King by tag, name and child position, and the
// rest works on those references. The three upgrade operations meet in upgrade, which checks cap
// and ore, books the purchase and then changes the King. A spell goes through beginSpell, which
// takes the ore, then its own grant, then finishSpell, which sets boughtSpell. The UpdateCanAfford
// pair reads ore and purchase state, so it must be called again when either changes.
void KingUpgrades::describe(TypeBuilder<KingUpgrades>& t) {
    using K = KingUpgrades;
    t.field("kingstats", &K::kingstats)
        .field("bank", &K::bank)
        .field("upgradeCost", &K::upgradeCost)
        .field("hitpointsIncrease", &K::hitpointsIncrease)
        .field("hpregIncrease", &K::hpregIncrease)
        .field("dmgIncrease", &K::dmgIncrease)
        .field("hitpointsIncreases", &K::hitpointsIncreases)
        .field("hpregIncreases", &K::hpregIncreases)
        .field("dmgIncreases", &K::dmgIncreases)
        .field("spellCost", &K::spellCost)
        .field("maxUpgrades", &K::maxUpgrades)
        .field("boughtSpell", &K::boughtSpell)
        .field("transparent", &K::transparent)
        .field("hitpointsBtn", &K::hitpointsBtn)
        .field("hpregBtn", &K::hpregBtn)
        .field("dmgBtn", &K::dmgBtn)
        .field("kingspellBtns", &K::kingspellBtns)
        .field("kingUpgradeBtns", &K::kingUpgradeBtns)
        .field("largeQuestionMark", &K::largeQuestionMark)
        .field("king", &K::king)
        .field("mainTextAnimation", &K::mainTextAnimation)
        .operation("UpgradeHitpoints", &K::UpgradeHitpoints)
        .operation("UpgradeAttackDamage", &K::UpgradeAttackDamage)
        .operation("UpgradeHealthReg", &K::UpgradeHealthReg)
        .operation("BuySpell1", &K::BuySpell1)
        .operation("BuySpell2", &K::BuySpell2)
        .operation("BuySpell3", &K::BuySpell3)
        .operation("BuySpell4", &K::BuySpell4)
        .operation("UpdateCanAffordUpgrade", &K::UpdateCanAffordUpgrade)
        .operation("UpdateCanAffordSpell", &K::UpdateCanAffordSpell)
        .operation("IsQuestionMarkActive", &K::IsQuestionMarkActive);
}

namespace {

// The King's ability row while a spell may still be bought.
constexpr const char* kQuestPicture = "ability/Quest";

Text* childText(const Ref<Button>& button, std::string_view name) {
    return button ? componentOf<Text>(button->gameObject().findChild(name)) : nullptr;
}

void setActivated(const Ref<GameObject>& group, bool shown) {
    if (Animator* animator = group ? group->getComponent<Animator>() : nullptr)
        animator->setBool("Activated", shown);
}

// Ability fields are set through their field tables, so the shop needs no header of a class
// that is written elsewhere; the numbers given here hold no references.
class NoReferences : public RefResolver {
public:
    // Throwing makes a reference slipped into an ability's values fail loudly instead of becoming
    // an empty reference.
    GameObject* resolve(std::string_view text) const override {
        throw FieldError(fmt::format("no reference expected, got \"{}\"", text));
    }
};

}  // namespace

void KingUpgrades::start() {
    Engine& e = engine();
    GameObject* line = e.findWithTag("TextAnimation");
    mainTextAnimation = componentOf<TextAnimation>(line ? line->findChild("MainText") : nullptr);
    GameObject* mainUI = e.findWithTag("MainUI");
    bank = componentOf<ResourceHandler>(mainUI ? mainUI->findChild("ResourcePanel") : nullptr);
    GameObject& self = gameObject();
    // The groups and buttons are found by position, so the child order under this object is part
    // of the contract: reordering the upgrade buttons would attach a purchase to the wrong one.
    kingUpgradeBtns = self.child(0);
    kingspellBtns = self.child(1);
    if (kingUpgradeBtns) {
        hitpointsBtn = componentOf<Button>(kingUpgradeBtns->child(0));
        dmgBtn = componentOf<Button>(kingUpgradeBtns->child(1));
        hpregBtn = componentOf<Button>(kingUpgradeBtns->child(2));
    }
    GameObject* map = e.find("Map");
    largeQuestionMark = map ? map->findChild("Questionmark") : nullptr;
    king = e.find(kKingName);
    kingstats = componentOf<BaseBehaviour>(king.get());
    // Opens UpdateCanAffordUpgrade, which returns early until this is set, so it must come before
    // the refresh at the end of start.
    lookedUp_ = true;

    for (const Ref<Button>* button : {&hitpointsBtn, &dmgBtn, &hpregBtn})
        if (Text* cost = childText(*button, "CostText"))
            cost->text = fmt::format("{}", upgradeCost);
    // A tap on an upgrade the ore cannot pay says so. It never buys: the button may be off for
    // another reason (the tutorial holds it back), and a maxed one reads "MAXED" already.
    const std::pair<Ref<Button>*, const int*> refusals[] = {{&hitpointsBtn, &hitpointsIncreases},
                                                            {&dmgBtn, &dmgIncreases},
                                                            {&hpregBtn, &hpregIncreases}};
    // The listener keeps a pointer to the counter, not its value, so a refused tap compares the
    // purchases made by then with the cap, not the number at start.
    for (const auto& [button, bought] : refusals)
        if (Button* b = button->get())
            b->onRefused.addListener([this, bought = bought] {
                if (*bought < maxUpgrades && bank && bank->Wood() < upgradeCost)
                    push("Not enough ore", {Currency::Ore});
            });
    // Puts both groups into a known state, upgrades shown and spells hidden, before the question
    // mark is worked out.
    IsQuestionMarkActive(false);
    UpdateCanAffordSpell();
    // The ledger's own first refresh may have run before the buttons were found.
    UpdateCanAffordUpgrade();
    if (kingstats) {
        kingstats->abilityTooltip =
            "You may buy one ability for your king, costs 150 Ores and cannot be undone";
        kingstats->abilityName = "Quest";
        // A question mark until a spell is bought, whose picture then takes its place.
        if (kingstats->abilityImage.empty())
            kingstats->abilityImage = Picture{kQuestPicture};
    }
}

// Messages are optional: without a text animation the purchase goes on and the text is dropped.
void KingUpgrades::push(const std::string& text, std::initializer_list<Currency> currencies) {
    if (mainTextAnimation)
        mainTextAnimation->pushText(text, currencies);
}

// Looks for the King's unit again if start found the object but not yet its BaseBehaviour. The
// result can still be null, so callers test it.
BaseBehaviour* KingUpgrades::kingUnit() {
    if (!kingstats && king)
        kingstats = king->getComponent<BaseBehaviour>();
    return kingstats.get();
}

void KingUpgrades::UpgradeHitpoints() {
    upgrade(Kind::Hitpoints);
}

void KingUpgrades::UpgradeAttackDamage() {
    upgrade(Kind::Damage);
}

void KingUpgrades::UpgradeHealthReg() {
    upgrade(Kind::HealthReg);
}

// One path for the three kinds: the first switch picks counter, step, wording and button, the
// middle books the purchase, and the second switch changes the King. The two refusals come before
// anything is changed, so a refused call costs nothing.
void KingUpgrades::upgrade(Kind kind) {
    ResourceHandler* ledger = bank.get();
    if (!ledger)
        return;
    // A pointer, so that the cap test, the increment and the MAXED check below work on the same
    // field of the chosen kind.
    int* counter = nullptr;
    int step = 0;
    const char* middle = "";
    Ref<Button>* button = nullptr;
    switch (kind) {
        case Kind::Hitpoints:
            counter = &hitpointsIncreases;
            step = hitpointsIncrease;
            middle = " healthpoints for ";
            button = &hitpointsBtn;
            break;
        case Kind::Damage:
            counter = &dmgIncreases;
            step = dmgIncrease;
            middle = " damage for ";
            button = &dmgBtn;
            break;
        case Kind::HealthReg:
            counter = &hpregIncreases;
            step = hpregIncrease;
            middle = " healtpoints regeneration for ";
            button = &hpregBtn;
            break;
    }
    // The cap holds for calls that do not come through the button too (the console, a
    // button whose flag was set back): a maxed kind buys nothing.
    if (*counter >= maxUpgrades)
        return;
    if (ledger->Wood() < upgradeCost) {
        push("Not enough ore", {Currency::Ore});
        return;
    }
    *counter += 1;
    ledger->PayWood(upgradeCost);
    // The income grows with each purchase of any kind: two hit point upgrades and one of damage
    // add 9 in all.
    ledger->AddIncome(kIncomePerUpgrade);
    push(fmt::format("You gained {}{}{} ore", step, middle, upgradeCost), {Currency::Ore});

    if (BaseBehaviour* unit = kingUnit()) {
        switch (kind) {
            case Kind::Hitpoints: {
                // A hurt King is not healed by a bigger maximum; a King at full health stays so.
                const bool wasFull = unit->Hitpoint() == unit->MaxHitpoint();
                unit->MaxHitpoint(unit->MaxHitpoint() + static_cast<float>(step));
                if (wasFull)
                    unit->Hitpoint(unit->MaxHitpoint());
                break;
            }
            case Kind::Damage:
                unit->BonusDamage(unit->BonusDamage() + static_cast<float>(step));
                break;
            case Kind::HealthReg:
                unit->HpReg(unit->HpReg() + static_cast<float>(step));
                break;
        }
    }

    // Reached once per kind, on the purchase that fills the cap. With the defaults of 30 purchases
    // at 50 ore that is after 1500 ore. The button then stays off because UpdateCanAffordUpgrade
    // skips maxed kinds.
    if (*counter >= maxUpgrades && *button) {
        if (Text* info = childText(*button, "InfoText"))
            info->text = "MAXED";
        (*button)->interactable = false;
    }
}

void KingUpgrades::UpdateCanAffordUpgrade() {
    if (!lookedUp_ || !bank)
        return;
    const bool affordable = bank->Wood() >= upgradeCost;
    const std::pair<Ref<Button>*, int> buttons[] = {
        {&hitpointsBtn, hitpointsIncreases}, {&dmgBtn, dmgIncreases}, {&hpregBtn, hpregIncreases}};
    // Maxed kinds are passed over, not switched off here: upgrade has already done that, and
    // setting the flag from the ore alone would turn a maxed button on again.
    for (const auto& [button, bought] : buttons)
        if (*button && bought < maxUpgrades)
            (*button)->interactable = affordable;
}

void KingUpgrades::UpdateCanAffordSpell() {
    if (!largeQuestionMark)
        return;
    // Exactly the price is enough: with spellCost 150, 150 ore shows the mark and 149 hides it. A
    // missing ledger counts as unable to pay.
    const bool canBuy = !boughtSpell && bank && bank->Wood() >= spellCost;
    largeQuestionMark->setActive(canBuy);
}

void KingUpgrades::IsQuestionMarkActive(bool pressedKing) {
    // The question mark's own active state decides whether spells are on offer, so
    // UpdateCanAffordSpell must have run since the ore last changed for a tap on the King to open
    // the right group.
    const bool offerSpells = pressedKing && largeQuestionMark && largeQuestionMark->activeSelf();
    // Both groups are driven from one flag, so they get opposite states and are not asked to show
    // together.
    setActivated(kingUpgradeBtns, !offerSpells);
    setActivated(kingspellBtns, offerSpells);
}

// True means the ore is already spent, so the caller has to go on to grant the spell and call
// finishSpell. False means nothing was taken.
bool KingUpgrades::beginSpell(const std::string& name) {
    ResourceHandler* ledger = bank.get();
    // The spell buttons are reached only through the question mark, which shows while a spell
    // is affordable and none is bought; a call by any other way (a stale tap, the console)
    // must not buy a second spell or drive the ore below zero.
    if (!ledger || boughtSpell)
        return false;
    if (ledger->Wood() < spellCost) {
        push("Not enough ore", {Currency::Ore});
        return false;
    }
    push(fmt::format("You bought {} for {} ore", name, spellCost), {Currency::Ore});
    ledger->PayWood(spellCost);
    return true;
}

// `button` is the position of the spell's button in the spell group, 0 to 3, and serves only to
// find the icon that becomes the King's ability picture.
void KingUpgrades::finishSpell(const std::string& abilityName, const std::string& tooltip,
                               int button) {
    if (BaseBehaviour* unit = kingUnit()) {
        unit->abilityTooltip = tooltip;
        unit->abilityName = abilityName;
        GameObject* holder = kingspellBtns ? kingspellBtns->child(button) : nullptr;
        if (Image* icon = holder ? componentOf<Image>(holder->findChild("Icon")) : nullptr)
            unit->abilityImage = icon->sprite;
        // Comes after the caller has added or enabled the ability and after the name, tooltip and
        // picture are set, so it meets the King in his finished state.
        unit->CheckScripts();
    }
    IsQuestionMarkActive(false);
    // Must be set before UpdateCanAffordSpell, which would otherwise show the question mark again
    // when enough ore is left for a second spell.
    boughtSpell = true;
    UpdateCanAffordSpell();
}

// Creates the component by its registered name and sets its fields through the type's table. The
// King's object takes ownership; the returned pointer is only borrowed and is null when King or
// type is not found.
Component* KingUpgrades::addKingAbility(const std::string& typeName, const Json& fields) {
    GameObject* target = king.get();
    const ComponentType* type = engine().types().find(typeName);
    if (!target || !type) {
        log::warning("king spell: no {} ability to give the King", typeName);
        return nullptr;
    }
    std::unique_ptr<Component> made = type->create();
    NoReferences noRefs;
    for (const auto& [name, value] : fields.items()) {
        // A name the type does not have is logged and skipped, so the remaining fields are still
        // set.
        if (const FieldInfo* field = type->field(name))
            type->set(*made, *field, value, noRefs);
        else
            log::warning("king spell: {} has no field {}", typeName, name);
    }
    // Added only after its fields are set, so the component joins the King with its final numbers
    // and not with the type's defaults.
    return &target->addComponent(std::move(made));
}

void KingUpgrades::BuySpell1() {
    if (!beginSpell("Thorns"))
        return;
    // The tooltip below repeats these numbers as plain text (5, and 0.02 as 2%), so change both
    // together.
    addKingAbility("Thorns", Json{{"returnValue", 5}, {"returnPercentage", 0.02}});
    if (BaseBehaviour* unit = kingUnit())
        unit->MyBuffs().ThornsActive(true);
    finishSpell("Thorns", "Returns 5 + 2% damage to attackers", 0);
}

void KingUpgrades::BuySpell2() {
    if (!beginSpell("BounceAttack"))
        return;
    // nrOfBounces is the 3 named in the tooltip; the range and the reduction per bounce are not
    // quoted there.
    addKingAbility("BounceAttack",
                   Json{{"nrOfBounces", 3}, {"jumpRange", 25}, {"reductionPerBounce", 0.3}});
    if (BaseBehaviour* unit = kingUnit())
        unit->MyBuffs().BounceAttack(true);
    finishSpell("Bounce",
                "Attacks bounce to 3 additional targets, dealing reduced damage per bounce", 1);
}

void KingUpgrades::BuySpell3() {
    if (!beginSpell("Heal"))
        return;
    // The tooltip states the same values in words: 600 seconds is its 10 minutes, and 10000 its
    // healing.
    Component* heal = addKingAbility("Heal", Json{{"healAmount", 10000}, {"cooldown", 600}});
    // The effect is the King's first child, so the child order of the King matters here. It is
    // switched on before the ability receives it.
    GameObject* effect = king ? king->child(0) : nullptr;
    if (effect)
        effect->setActive(true);
    // The cast gives null both when no component was made and when it is not an Ability, so one
    // test covers both.
    if (auto* ability = dynamic_cast<Ability*>(heal))
        ability->TargetEffect(effect);
    finishSpell("Heal", "Your King heals himself for 10000HP, 10 minute cooldown", 2);
}

void KingUpgrades::BuySpell4() {
    if (!beginSpell("Cone of Fire"))
        return;
    Component* cone = king ? king->getComponent("DamageCone") : nullptr;
    // The King's content carries the cone, disabled; a King without one gets a fresh cone, so
    // that the ore paid always buys the spell.
    if (!cone)
        cone = addKingAbility("DamageCone", Json::object());
    // Covers both ways of getting a cone: it wakes the one the King carried disabled and changes
    // nothing for one that is already enabled.
    if (cone)
        cone->setEnabled(true);
    finishSpell("Cone of Fire",
                "Sends out a damaging cone towards target, damaging enemies in its way", 3);
}

}  // namespace kw
