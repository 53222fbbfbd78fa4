// The king shop on the king screen: three upgrades of 50 ore capped at 30 each, each raising the
// income by 3, and one king spell of 150 ore offered behind the question mark.
#include "shop_fixture.h"

#include "abilities/ability.h"
#include "units/bounce_attack.h"
#include "units/thorns.h"

namespace kw::test {
namespace {

// Buys upgrades and spells in the king's shop and checks ore, income, message, the King's values
// and the button states afterwards. Purchases go through taps and also through run(), which calls
// the shop's method without the button, so the limits must hold in the methods as well as in the
// buttons. openShop prepares the match, setOre gives an exact amount, and the question mark
// decides whether a tap on the King shows the spells or the upgrades.
constexpr const char* kUpgrades = "/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons/";
// Both paths end in a slash so that a button name can be appended; the animator lookups need the
// group object itself and spell the path without it.
constexpr const char* kSpells = "/Main UI/KingUpgradeBtns/KingOverlay/SpellButtons/";

class KingUpgradesTest : public ShopTest {
protected:
    void openShop() {
        startMatch();
        // Mining is stopped so that ore changes through setOre and purchases alone, which the
        // exact ore checks rely on.
        stopMining();
        toKingScreen();
    }
    bool questionMark() { return object("/Map/Questionmark").activeSelf(); }
    // A field of a component found by its type name, as its field table reads it.
    Json fieldOf(Component& c, const char* name) {
        // Reading by name works without the component's C++ class. An unregistered type or an
        // unknown field fails the test and gives an empty Json.
        const ComponentType* type = engine().typeOf(c);
        const FieldInfo* field = type ? type->field(name) : nullptr;
        EXPECT_NE(field, nullptr) << name;
        return field ? type->get(c, *field) : Json();
    }
};

// stat points to a getter of the King, so one loop can read whichever value the button raises.
// middle carries its own spaces and the game's spelling, since the message is compared whole: step
// 100 gives "You gained 100 healthpoints for 50 ore".
struct UpgradeKind {
    const char* button;
    const char* middle;
    float (BaseBehaviour::*stat)() const;
    float step;  // the scene's value for this kind
};

const UpgradeKind kKinds[] = {
    {"HitpointsBtn", " healthpoints for ", &BaseBehaviour::MaxHitpoint, 100},
    {"DamageBtn", " damage for ", &BaseBehaviour::BonusDamage, 10},
    {"RegenBtn", " healtpoints regeneration for ", &BaseBehaviour::HpReg, 2},
};

TEST_F(KingUpgradesTest, EachUpgradeCostsFiftyOreRaisesIncomeByThreeAndMaxesAtThirty) {
    for (const UpgradeKind& kind : kKinds) {
        SCOPED_TRACE(kind.button);
        open();
        openShop();
        const std::string path = std::string(kUpgrades) + kind.button;
        EXPECT_EQ(textOf(path + "/CostText"), "50");
        // Ore for thirty purchases plus 20: 1520 falls to 1470 after the first and to 20 after the
        // last.
        setOre(50 * 30 + 20);
        const float before = (king().*kind.stat)();
        for (int bought = 1; bought <= 30; ++bought) {
            tap(path);
            ASSERT_EQ(bank().wood, 50 * (30 - bought) + 20) << "upgrade " << bought;
            EXPECT_EQ(bank().income, 3 * bought);
            EXPECT_FLOAT_EQ((king().*kind.stat)(), before + kind.step * bought);
        }
        EXPECT_EQ(message(), fmt::format("You gained {}{}50 ore", kind.step, kind.middle));
        EXPECT_EQ(textOf("/Main UI/ResourcePanel/IncomeText"), "90");
        EXPECT_EQ(textOf(path + "/InfoText"), "MAXED");
        EXPECT_FALSE(button(path).interactable);

        // The thirty-first buys nothing, by tap or by call; the other kinds stay on sale.
        tap(path);
        // Direct calls get past the disabled button, so the shop's methods must refuse by
        // themselves. The ok answer says that the call ran, not that something was sold.
        EXPECT_EQ(run("call KingOverlay.KingUpgrades.UpgradeHitpoints"), (Json{{"ok", true}}));
        EXPECT_EQ(run("call KingOverlay.KingUpgrades.UpgradeAttackDamage"), (Json{{"ok", true}}));
        EXPECT_EQ(run("call KingOverlay.KingUpgrades.UpgradeHealthReg"), (Json{{"ok", true}}));
        EXPECT_FLOAT_EQ((king().*kind.stat)(), before + kind.step * 30);
        EXPECT_EQ(bank().wood, 20);
        for (const UpgradeKind& other : kKinds)
            if (&other != &kind) {
                EXPECT_FALSE(button(std::string(kUpgrades) + other.button).interactable)
                    << other.button << ": 20 ore left buys none";
            }
        // At 20 ore the buttons are off for lack of ore too. With 500 just the maxed kind may stay
        // off, which separates the cap from the price.
        setOre(500);
        for (const UpgradeKind& other : kKinds)
            EXPECT_EQ(button(std::string(kUpgrades) + other.button).interactable, &other != &kind)
                << other.button;
    }
}

TEST_F(KingUpgradesTest, MoreHitPointsKeepAFullKingFullAndDoNotHealAHurtOne) {
    const struct {
        float hitpoint;
        float expected;
    } cases[] = {{1500, 1600}, {900, 900}, {1499, 1499}};
    // The King starts with 1500 of 1500 hit points. Exactly full, he rises to 1600 with the new
    // maximum; at 1499, one point short, he keeps 1499.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitpoint);
        open();
        openShop();
        king().Hitpoint(c.hitpoint);
        tap(std::string(kUpgrades) + "HitpointsBtn");
        EXPECT_FLOAT_EQ(king().MaxHitpoint(), 1600);
        EXPECT_FLOAT_EQ(king().Hitpoint(), c.expected);
    }
}

TEST_F(KingUpgradesTest, WithoutFiftyOreNoUpgradeIsSoldAndTheOreNeverGoesBelowZero) {
    openShop();
    setOre(49);
    for (const UpgradeKind& kind : kKinds) {
        const std::string path = std::string(kUpgrades) + kind.button;
        EXPECT_FALSE(button(path).interactable) << kind.button;
        tap(path);
    }
    // A tap on the disabled button buys nothing, so the method is called directly to provoke the
    // refusal message. 49 ore is one short, and 50 is enough to enable the three buttons.
    EXPECT_EQ(run("call KingOverlay.KingUpgrades.UpgradeAttackDamage"), (Json{{"ok", true}}));
    EXPECT_EQ(message(), "Not enough ore");
    EXPECT_EQ(bank().wood, 49);
    EXPECT_EQ(bank().income, 0);
    EXPECT_FLOAT_EQ(king().BonusDamage(), 0);
    setOre(50);
    for (const UpgradeKind& kind : kKinds)
        EXPECT_TRUE(button(std::string(kUpgrades) + kind.button).interactable) << kind.button;
}

TEST_F(KingUpgradesTest, TheQuestionMarkShowsFromOneHundredFiftyOreUntilASpellIsBought) {
    openShop();
    EXPECT_EQ(king().abilityName, "Quest");
    EXPECT_EQ(king().abilityImage.name, "ability/Quest");
    EXPECT_EQ(king().abilityTooltip,
              "You may buy one ability for your king, costs 150 Ores and cannot be undone");
    // The amounts run in one match, so falling from 150 to 149 must hide the mark again: it
    // follows the current ore and is no one-time event.
    for (const auto& [ore, shown] :
         {std::pair{80, false}, {149, false}, {150, true}, {149, false}, {400, true}}) {
        setOre(ore);
        EXPECT_EQ(questionMark(), shown) << ore << " ore";
    }
    // Tapping the King shows the spells only while the question mark does.
    shop().IsQuestionMarkActive(true);
    EXPECT_TRUE(animator("/Main UI/KingUpgradeBtns/KingOverlay/SpellButtons").getBool("Activated"));
    EXPECT_FALSE(
        animator("/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons").getBool("Activated"));
    // The animators need a moment to switch the button groups, so time has to pass before a spell
    // can be tapped.
    engine().advance(0.3);
    EXPECT_TRUE(object(std::string(kSpells) + "ThornsBtn").activeSelf());
    EXPECT_FALSE(object(std::string(kUpgrades) + "HitpointsBtn").activeSelf());
    tap(std::string(kSpells) + "ConeBtn");
    EXPECT_EQ(bank().wood, 250);
    EXPECT_TRUE(shop().boughtSpell);
    for (int ore : {150, 2000}) {
        setOre(ore);
        EXPECT_FALSE(questionMark()) << "one spell per match, " << ore << " ore";
    }
    // The same call as before now leads to the upgrades, because the purchase removed the question
    // mark for the rest of the match.
    shop().IsQuestionMarkActive(true);
    EXPECT_TRUE(
        animator("/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons").getBool("Activated"));
    EXPECT_FALSE(
        animator("/Main UI/KingUpgradeBtns/KingOverlay/SpellButtons").getBool("Activated"));
    // A spell call by any other way buys nothing more.
    EXPECT_EQ(run("call KingOverlay.KingUpgrades.BuySpell1"), (Json{{"ok", true}}));
    EXPECT_EQ(bank().wood, 2000);
    EXPECT_EQ(object("/King").getComponent("Thorns"), nullptr);
}

TEST_F(KingUpgradesTest, ASpellCallWithoutTheOreBuysNothing) {
    openShop();
    setOre(149);
    EXPECT_EQ(run("call KingOverlay.KingUpgrades.BuySpell3"), (Json{{"ok", true}}));
    EXPECT_EQ(bank().wood, 149);
    // A refused call must leave boughtSpell false, or the King's one spell would be used up
    // without a purchase.
    EXPECT_FALSE(shop().boughtSpell);
    EXPECT_EQ(message(), "Not enough ore");
    EXPECT_EQ(object("/King").getComponent("Heal"), nullptr);
}

// messageName and abilityName are separate because the purchase message says BounceAttack while
// the King's ability is called Bounce. fields holds component values to compare and may be empty,
// as for DamageCone.
struct Spell {
    const char* button;
    const char* type;
    const char* messageName;
    const char* abilityName;
    const char* tooltip;
    const char* icon;
    std::vector<std::pair<const char*, double>> fields;
};

// The order matters: a BuySpell number is the position here plus one, so Thorns is 1 and
// DamageCone is 4.
const Spell kKingSpells[] = {
    {"ThornsBtn",
     "Thorns",
     "Thorns",
     "Thorns",
     "Returns 5 + 2% damage to attackers",
     "ability/Thorns",
     {{"returnValue", 5}, {"returnPercentage", 0.02}}},
    {"BounceBtn",
     "BounceAttack",
     "BounceAttack",
     "Bounce",
     "Attacks bounce to 3 additional targets, dealing reduced damage per bounce",
     "ability/BounceAttack",
     {{"nrOfBounces", 3}, {"jumpRange", 25}, {"reductionPerBounce", 0.3}}},
    {"HealBtn",
     "Heal",
     "Heal",
     "Heal",
     "Your King heals himself for 10000HP, 10 minute cooldown",
     "ability/Heal",
     {{"healAmount", 10000}, {"cooldown", 600}}},
    {"ConeBtn",
     "DamageCone",
     "Cone of Fire",
     "Cone of Fire",
     "Sends out a damaging cone towards target, damaging enemies in its way",
     "ability/DamageCone",
     {}},
};

TEST_F(KingUpgradesTest, EachSpellGivesTheKingItsAbilityForOneHundredFiftyOre) {
    for (const Spell& spell : kKingSpells) {
        SCOPED_TRACE(spell.type);
        // A skip ends the whole test, so spells listed after an unregistered one are not tried
        // either.
        if (!engine().types().find(spell.type))
            GTEST_SKIP() << spell.type << " is not registered yet";
        open();
        openShop();
        setOre(200);
        shop().IsQuestionMarkActive(true);
        engine().advance(0.3);
        tap(std::string(kSpells) + spell.button);

        EXPECT_EQ(bank().wood, 50);
        EXPECT_EQ(textOf("/Main UI/ResourcePanel/WoodNumberText"), "50");
        EXPECT_EQ(message(), fmt::format("You bought {} for 150 ore", spell.messageName));
        EXPECT_EQ(king().abilityName, spell.abilityName);
        EXPECT_EQ(king().abilityTooltip, spell.tooltip);
        EXPECT_EQ(king().abilityImage.name, spell.icon);
        EXPECT_FALSE(questionMark());
        EXPECT_TRUE(
            animator("/Main UI/KingUpgradeBtns/KingOverlay/UpgradeButtons").getBool("Activated"));
        // Components are matched by registered type name and counted, so a spell added twice fails
        // just like one not added.
        std::vector<Component*> found;
        for (const auto& c : object("/King").components())
            if (engine().typeOf(*c) && engine().typeOf(*c)->name == spell.type)
                found.push_back(c.get());
        ASSERT_EQ(found.size(), 1u) << "exactly one " << spell.type;
        Component& ability = *found[0];
        EXPECT_TRUE(ability.enabled());
        for (const auto& [name, expected] : spell.fields)
            EXPECT_NEAR(fieldOf(ability, name).get<double>(), expected, 1e-6) << name;

        const Buffs& buffs = king().MyBuffs();
        EXPECT_EQ(buffs.thornsActive, std::string(spell.type) == "Thorns");
        EXPECT_EQ(buffs.bounceAttack, std::string(spell.type) == "BounceAttack");
        if (std::string(spell.type) == "Thorns") {
            // The King must hold the very component just added, not another of the same type.
            EXPECT_EQ(static_cast<Component*>(king().thornsScript.get()), &ability)
                << "picked up by CheckScripts";
        }
        if (std::string(spell.type) == "BounceAttack") {
            EXPECT_EQ(static_cast<Component*>(king().bounceAttackScript.get()), &ability)
                << "picked up by CheckScripts";
        }
        if (std::string(spell.type) == "Heal") {
            // The effect is found as the King's first child, so this depends on the order of his
            // children; the ability must target that same object.
            GameObject* effect = object("/King").child(0);
            EXPECT_TRUE(effect->activeSelf()) << "the King's heal effect shows";
            EXPECT_EQ(dynamic_cast<Ability&>(ability).TargetEffect(), effect);
        }

        // The spell shop is closed for good: the other spells cannot be bought any more.
        setOre(1000);
        // 1000 ore would pay for another spell, so it is the earlier purchase that must cause the
        // refusal. The four calls include the spell he already has.
        for (const Spell& other : kKingSpells)
            EXPECT_EQ(run(fmt::format("call KingOverlay.KingUpgrades.BuySpell{}",
                                      &other - kKingSpells + 1)),
                      (Json{{"ok", true}}));
        EXPECT_EQ(bank().wood, 1000);
        EXPECT_EQ(king().abilityName, spell.abilityName);
    }
}

}  // namespace
}  // namespace kw::test
