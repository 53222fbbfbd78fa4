// The team showcase and its armour tooltip on the game's own StartScene: the real teams and the
// waves' minions, and practice teams swapped in where a case needs a shape of its own.
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/damage_types.h"
#include "match/minion_spawner.h"
#include "match/upgrades_script.h"
#include "platform/ui/image.h"
#include "tests/menus/start_menu_fixture.h"
#include "units/base_behaviour.h"
#include "units/tooltips.h"
#include "units/unit_filler_script.h"
#include "units/unit_pictures.h"

namespace kw::test {
namespace {

// Drives the unit showcase in offline mode, so no account or server takes part. The helpers read
// an entry by its index under UnitHolder and then a widget by name below that entry. A test fills
// the list either through the menu with openTeam or directly with ShowTeam, and may first point
// one of the list's team containers at a practice team; the checks then read the widgets back and
// compare them with the unit templates.
class ShowcaseTest : public StartMenuTest {
protected:
    void SetUp() override {
        open();
        ui().StartOffline();
    }
    UnitFillerScript& list() { return *window("UnitHolder").getComponent<UnitFillerScript>(); }
    GameObject& entry(int i) { return *window("UnitHolder").child(i); }
    std::string field(int i, const char* name) {
        return below(entry(i), name)->getComponent<Text>()->text;
    }
    std::string picture(int i, const char* name) {
        return below(entry(i), name)->getComponent<Image>()->sprite.name;
    }
    // Counts over the whole holder by each entry's own active flag and does not look at
    // list().count. Comparing the two numbers therefore reveals entries left showing from a longer
    // list, or entries that were filled but stayed hidden.
    int shownEntries() {
        int n = 0;
        for (int i = 0; i < window("UnitHolder").childCount(); ++i)
            n += entry(i).activeSelf() ? 1 : 0;
        return n;
    }
    // Opens the unit list of a team from the team menu, as the player does.
    void openTeam(const std::string& button) {
        // The order follows the menu: help window, team menu, then a tap on the team's button by
        // its path. A failed ASSERT in here leaves this helper alone, as gtest does in a void
        // function, so the calling test still runs on.
        ui().ActivateHelpWindow();
        ui().ActivateTeamMenu();
        ASSERT_EQ(run(fmt::format("tap-object {}/TeamMenu/{}", kMenu, button)),
                  (Json{{"ok", true}}));
        ASSERT_TRUE(shown("TeamInspector"));
        engine().step();  // the list's entries start
    }
    // Every entry shown carries the stats of the template it names.
    void expectStatsOfTemplates() {
        for (int i = 0; i < list().count; ++i) {
            SCOPED_TRACE(fmt::format("entry {}", i));
            // The name on screen is the key to the template, so an entry with a wrong or blank
            // name stops here, before the stats are read through a null pointer.
            GameObject* unit = engine().findTemplate(field(i, "UnitName"));
            ASSERT_NE(unit, nullptr) << field(i, "UnitName");
            const auto& stats = *unit->getComponent<BaseBehaviour>();
            EXPECT_TRUE(entry(i).activeSelf());
            // Numbers are compared as text in fmt's plain default form. An entry that rounds, pads
            // or adds a unit to a stat fails here even when the value behind it is right.
            EXPECT_EQ(field(i, "Hitpoints"), fmt::format("{}", stats.maxHitPoint));
            EXPECT_EQ(field(i, "Damage"), fmt::format("{}", stats.baseDamage));
            EXPECT_EQ(field(i, "Attackspeed"), fmt::format("{}", stats.attackSpeed));
            EXPECT_EQ(field(i, "Gold"), fmt::format("{}", stats.price));
            EXPECT_EQ(field(i, "Armortype"), armorTypeName(stats.armortype));
            EXPECT_EQ(field(i, "Attacktype"), damageTypeName(stats.damagetype));
            // The picture comes from the template's own image widget, where it has one.
            if (const auto* own = unit->getComponent<Image>()) {
                EXPECT_EQ(picture(i, "Image"), own->sprite.name);
            }
            // The limit is strict: a unit of range 8 shows the melee picture and one of range 9
            // the ranged picture.
            EXPECT_EQ(picture(i, "DMGImage"),
                      stats.attackRange > 8 ? list().rangeImg.name : list().meleeImg.name);
            // Entries without an ability are left unchecked on purpose. Filling the list does not
            // clear an old ability, so such an entry may still show the one from the team listed
            // before.
            if (!stats.abilityName.empty()) {
                EXPECT_EQ(field(i, "Ability"), stats.abilityName);
                // Each shipped ability shows the picture of its kind.
                EXPECT_EQ(picture(i, "AbilityImage"), abilityPictureOf(*unit));
                // The comparison above would also hold if both sides were empty, so this rules out
                // an ability that has no picture at all.
                EXPECT_NE(picture(i, "AbilityImage"), "") << field(i, "UnitName");
            }
        }
    }
    // A hidden container of copies of the practice templates, so that none of them runs.
    GameObject& practiceTeam(const char* name, std::initializer_list<const char*> units) {
        // The container is switched off before the first copy goes in. In the other order the
        // copies would be active in the scene for a moment and could start to act as units.
        GameObject& team = engine().createObject(name);
        team.setActive(false);
        for (const char* unit : units) {
            const GameObject* original = engine().findTemplate(unit);
            // This has to be an EXPECT, because gtest's ASSERT returns without a value and the
            // function returns a reference. The check below it then skips a missing template, and
            // the team is merely one unit short.
            EXPECT_NE(original, nullptr) << unit;
            if (original)
                engine().instantiate(*original, &team);
        }
        return team;
    }
    // Three tiers, each with three upgrades of which the first has two further.
    void usePracticeHumans() {
        list().humans =
            &practiceTeam("PracticeHumans", {"Roster Militia", "Roster Bowman", "Roster Knight"});
    }
};

// The names a team's showcase must list, read from the match's own roster template: each base
// unit of the team holder, then its upgrades, each followed by its own first two.
std::vector<std::string> rosterListing(Engine& engine, const char* holder) {
    // Walks the team depth first. A base B whose first upgrade U1 has the further upgrades F1 and
    // F2, beside plain upgrades U2 and U3, gives B, U1, F1, F2, U2, U3. A missing roster or holder
    // gives an empty list, which the caller has to reject.
    std::vector<std::string> out;
    const GameObject* roster = engine.findTemplate("Roster TeamChanger");
    const GameObject* team = roster ? roster->findChild(std::string("Teams/") + holder) : nullptr;
    if (!team)
        return out;
    for (int i = 0; i < team->childCount(); ++i) {
        const GameObject* base = team->child(i);
        out.push_back(base->name());
        const auto* links = base->getComponent<UpgradesScript>();
        if (!links)
            continue;
        for (const GameObject* u :
             {links->Upgrade1.get(), links->Upgrade2.get(), links->Upgrade3.get()}) {
            // An upgrade slot may be empty; it is passed over without leaving a gap, so the names
            // after it move up by one.
            if (!u)
                continue;
            out.push_back(u->name());
            if (const auto* further = u->getComponent<UpgradesScript>())
                for (const GameObject* f : {further->Upgrade1.get(), further->Upgrade2.get()})
                    if (f)
                        out.push_back(f->name());
        }
    }
    return out;
}

// The showcase reads the same holders the match's team changer offers, so every real team is
// listed whole, in tier order, each entry with the stats of its own template.
TEST_F(ShowcaseTest, EveryRealTeamIsListedWholeFromTheMatchRoster) {
    // The first name is the button in the team menu, the second the holder under Teams in the
    // roster template.
    const std::pair<const char*, const char*> teams[] = {{"HumansButton", "HumanTeam"},
                                                         {"OrcsButton", "OrcTeam"},
                                                         {"NatureButton", "NatureTeam"},
                                                         {"UndeadButton", "UndeadTeam"}};
    for (const auto& [button, holder] : teams) {
        SCOPED_TRACE(button);
        const std::vector<std::string> expected = rosterListing(engine(), holder);
        // Six tiers of at least two units make 12. The check also stops an empty listing, from a
        // holder that was not found, before it could match an equally empty showcase.
        ASSERT_GE(expected.size(), 12u) << "six tiers, each with an upgrade";
        openTeam(button);
        ASSERT_EQ(list().count, static_cast<int>(expected.size()));
        int tier = 0;
        for (int i = 0; i < list().count; ++i) {
            SCOPED_TRACE(expected[static_cast<size_t>(i)]);
            EXPECT_EQ(field(i, "UnitName"), expected[static_cast<size_t>(i)]);
            // A base unit opens each tier; its upgrades carry the tier and their label.
            const std::string tierText = field(i, "Tier");
            // The counter starts at 0 and moves on only when the exact heading of the next tier
            // appears. "Tier 1\n" makes it 1, and the entries after it must then begin with "Tier
            // 1\nUpgrade " until "Tier 2\n" comes. The rfind from position 0 is a test for that
            // beginning. A tier skipped or out of order falls into the else branch and fails.
            if (tierText == fmt::format("Tier {}\n", tier + 1))
                ++tier;
            else
                EXPECT_EQ(tierText.rfind(fmt::format("Tier {}\nUpgrade ", tier), 0), 0u)
                    << tierText;
        }
        EXPECT_EQ(tier, 6);
        expectStatsOfTemplates();
        // Each Escape goes one menu back, from the inspector by way of the help menu, so that the
        // next team again starts from the main menu.
        run("key Escape");
        run("key Escape");
        run("key Escape");
    }
}

// Here the expected names come from the showcase's own containers, not from the match roster. The
// test therefore checks how the list is filled from whatever it is linked to, while the roster
// test above checks that it is linked to the right teams.
TEST_F(ShowcaseTest, EachTeamListsEveryBaseUnitWithItsUpgradesAndTheirStats) {
    struct TeamCase {
        const char* button;
        const char* title;
        // A pointer to the member that holds the team, so that one table can pick a different
        // field of the same list; it is applied with list().*t.container.
        Ref<GameObject> UnitFillerScript::*container;
    };
    const TeamCase teams[] = {{"HumansButton", "HUMANS", &UnitFillerScript::humans},
                              {"OrcsButton", "ORCS", &UnitFillerScript::orcs},
                              {"NatureButton", "NATURE", &UnitFillerScript::nature},
                              {"UndeadButton", "UNDEAD", &UnitFillerScript::undead}};
    for (const TeamCase& t : teams) {
        SCOPED_TRACE(t.button);
        openTeam(t.button);
        EXPECT_EQ(textOf("TeamText"), t.title);
        // Every unit linked from the container appears, in the container's order.
        std::vector<std::string> expected;
        GameObject& container = *(list().*t.container);
        for (int i = 0; i < container.childCount(); ++i) {
            GameObject* base = container.child(i);
            expected.push_back(base->name());
            auto* links = base->getComponent<UpgradesScript>();
            for (GameObject* u :
                 {links->Upgrade1.get(), links->Upgrade2.get(), links->Upgrade3.get()}) {
                if (!u)
                    continue;
                expected.push_back(u->name());
                auto* further = u->getComponent<UpgradesScript>();
                for (GameObject* f : {further->Upgrade1.get(), further->Upgrade2.get()})
                    if (f)
                        expected.push_back(f->name());
            }
        }
        ASSERT_EQ(list().count, static_cast<int>(expected.size()));
        for (int i = 0; i < list().count; ++i)
            EXPECT_EQ(field(i, "UnitName"), expected[static_cast<size_t>(i)]) << i;
        // Later passes reuse the entries of the team before, so this also shows that a shorter
        // team hides the surplus.
        EXPECT_EQ(shownEntries(), list().count);
        expectStatsOfTemplates();
        run("key Escape");
        run("key Escape");
        ASSERT_TRUE(shown("HelpMenu"));
        run("key Escape");
    }
}

// Each tier takes 1 base unit, 3 upgrades and 2 further ones, six entries in all, and three tiers
// make 18. The entries from index 18 on must be hidden.
TEST_F(ShowcaseTest, ThreeTiersWithThreeUpgradesAndTwoFurtherFillEighteenLabelledEntries) {
    usePracticeHumans();
    openTeam("HumansButton");
    ASSERT_EQ(list().humans->childCount(), 3);
    ASSERT_EQ(list().count, 18);
    EXPECT_EQ(shownEntries(), 18);
    for (int i = 18; i < UnitFillerScript::kEntries; ++i)
        EXPECT_FALSE(entry(i).activeSelf()) << i;
    const char* perTier[] = {
        "", "\nUpgrade 1", "\nUpgrade 1.1", "\nUpgrade 1.2", "\nUpgrade 2", "\nUpgrade 3"};
    for (int tier = 1; tier <= 3; ++tier)
        for (int k = 0; k < 6; ++k) {
            // Tiers count from 1 and entries from 0. For tier 2 and k = 3 the index is (2 - 1) * 6
            // + 3 = 9, and the label is "Tier 2\nUpgrade 1.2". The base unit, k = 0, keeps the
            // line break with nothing after it, so it does not use its blank place in the table.
            const int i = (tier - 1) * 6 + k;
            const std::string expected = k == 0 ? fmt::format("Tier {}\n", tier)
                                                : fmt::format("Tier {}{}", tier, perTier[k]);
            EXPECT_EQ(field(i, "Tier"), expected) << i;
        }
}

TEST_F(ShowcaseTest, TheWavesListOneMinionPerWaveByLevel) {
    openTeam("WavesButton");
    EXPECT_EQ(textOf("TeamText"), "MINIONS");
    GameObject& waves = *list().waves;
    ASSERT_GE(waves.childCount(), 7);
    EXPECT_EQ(list().count, waves.childCount());
    EXPECT_EQ(shownEntries(), waves.childCount());
    for (int i = 0; i < waves.childCount(); ++i) {
        // A wave is a container of its own and its first child is the minion listed. Levels count
        // from 1, so index 6 reads "Level 7".
        EXPECT_EQ(field(i, "UnitName"), waves.child(i)->child(0)->name()) << i;
        EXPECT_EQ(field(i, "Tier"), fmt::format("Level {}", i + 1)) << i;
    }
    EXPECT_EQ(field(6, "Tier"), "Level 7");
    expectStatsOfTemplates();
}

// The showcase's waves are the match's wave table, wave for wave.
TEST_F(ShowcaseTest, TheWavesAreTheMatchWaveTable) {
    // The names are copied out before the scene is changed, because the waves belong to the start
    // scene and must not be read after it has gone.
    std::vector<std::string> shown;
    GameObject& waves = *list().waves;
    for (int i = 0; i < waves.childCount(); ++i)
        shown.push_back(waves.child(i)->child(0)->name());
    ASSERT_EQ(run("scene GameScene"), (Json{{"ok", true}}));
    GameObject* table = engine().findAny("/GameFlow/WaveTable");
    ASSERT_NE(table, nullptr);
    std::vector<std::string> played;
    // An empty place in the match's table is kept as an empty name. Dropping it would shift the
    // later waves and hide which one differs.
    for (const Ref<GameObject>& minion : table->getComponent<MinionSpawner>()->minions)
        played.push_back(minion ? minion->name() : "");
    EXPECT_EQ(shown, played);
    EXPECT_LE(shown.size(), static_cast<size_t>(UnitFillerScript::kEntries));
}

TEST_F(ShowcaseTest, TheRangedIconStartsAboveRangeEightWhateverCombatCounts) {
    UnitFillerScript& l = list();
    const std::pair<int, bool> ranges[] = {
        {2, false}, {8, false}, {9, true}, {10, true}, {14, true}};
    for (const auto& [range, ranged] : ranges) {
        GameObject* unit = engine().findTemplate("Roster Militia");
        ASSERT_NE(unit, nullptr);
        // This writes to the template itself, not to a copy, so the changed range stays for the
        // rest of the test. Each pass sets its own value and fills entry 0 again before reading
        // the picture.
        unit->getComponent<BaseBehaviour>()->attackRange = range;
        l.AddUnit(unit, 0, 1, 1, true);
        EXPECT_EQ(picture(0, "DMGImage"), ranged ? l.rangeImg.name : l.meleeImg.name) << range;
    }
    // If both pictures had the same name, the checks in the loop would pass whatever was chosen.
    EXPECT_NE(l.rangeImg.name, l.meleeImg.name);
}

TEST_F(ShowcaseTest, AbilitiesStayUntilTheListIsResetAndAnUnknownTeamShowsNothing) {
    openTeam("OrcsButton");
    int withAbility = -1;
    // Stops at the first entry whose template has an ability; -1 remains when there is none, and
    // the assert below catches that.
    for (int i = 0; i < list().count && withAbility < 0; ++i)
        if (!engine()
                 .findTemplate(field(i, "UnitName"))
                 ->getComponent<BaseBehaviour>()
                 ->abilityName.empty())
            withAbility = i;
    ASSERT_GE(withAbility, 0) << "the orc roster has a unit with an ability";
    const auto& stats =
        *engine().findTemplate(field(withAbility, "UnitName"))->getComponent<BaseBehaviour>();
    EXPECT_EQ(field(withAbility, "Ability"), stats.abilityName);
    EXPECT_EQ(picture(withAbility, "AbilityImage"),
              abilityPictureOf(*engine().findTemplate(field(withAbility, "UnitName"))));

    // The wave minions have no abilities, so the orc's stays on its entry.
    list().ShowTeam("Waves");
    // The entry must lie within the wave list. Otherwise it would not have been filled again, and
    // finding the old ability on it would prove nothing.
    ASSERT_LT(withAbility, list().count);
    EXPECT_EQ(field(withAbility, "Ability"), stats.abilityName);

    list().ShowTeam("Dragons");
    EXPECT_EQ(list().count, 0);
    EXPECT_EQ(shownEntries(), 0);

    // This is the reset: it shows the full number of entries, also after a list of none, and puts
    // "None" and the matching picture on each of them.
    list().ActivateAll();
    EXPECT_EQ(shownEntries(), UnitFillerScript::kEntries);
    for (int i = 0; i < UnitFillerScript::kEntries; ++i) {
        EXPECT_EQ(field(i, "Ability"), "None") << i;
        EXPECT_EQ(picture(i, "AbilityImage"), list().noAbilityImage.name) << i;
    }
}

TEST_F(ShowcaseTest, AShorterListAfterALongerOneShowsEveryEntryItFills) {
    usePracticeHumans();
    list().undead = &practiceTeam("PracticeUndead", {"Roster Ghoul"});
    list().ShowTeam("Undead");
    // The count is copied, since the next ShowTeam overwrites it. The short list hides most
    // entries, and the longer one has to switch them on again.
    const int few = list().count;
    list().ShowTeam("Humans");
    EXPECT_GT(list().count, few);
    EXPECT_EQ(shownEntries(), list().count);
}

TEST_F(ShowcaseTest, ATeamLargerThanTheListFillsItAndSkipsTheRest) {
    // A hidden container of 32 copies, so none of them ever runs as a unit.
    GameObject& big = engine().createObject("BigTeam");
    big.setActive(false);
    GameObject* unit = engine().findTemplate("Roster Ghoul");
    for (int i = 0; i < UnitFillerScript::kEntries + 2; ++i)
        engine().instantiate(*unit, &big).setName(fmt::format("Ghoul {}", i));
    list().undead = &big;
    list().ShowTeam("Undead");
    EXPECT_EQ(list().count, UnitFillerScript::kEntries);
    // The last entry holds the copy of the same number, so each copy took one entry and the two
    // beyond the end did not overwrite anything.
    EXPECT_EQ(field(UnitFillerScript::kEntries - 1, "UnitName"),
              fmt::format("Ghoul {}", UnitFillerScript::kEntries - 1));
    EXPECT_EQ(field(0, "Tier"), "Tier 1\n");
}

TEST_F(ShowcaseTest, TouchingTheArmourShowsThePanelOfThatArmour) {
    openTeam("HumansButton");
    GameObject& tooltip = window("ArmorTooltip");
    ASSERT_FALSE(tooltip.activeSelf());
    ASSERT_EQ(tooltip.childCount(), 8) << "seven armour panels and the close button";

    // Panels in the tooltip's order: Medium, Heavy, Light, Fortified, Hero, Unarmored,
    // Invulnerable; any other text shows the tooltip with no panel.
    const std::pair<const char*, int> cases[] = {
        {"Medium", 0},    {"Heavy", 1},        {"Light", 2}, {"Fortified", 3}, {"Hero", 4},
        {"Unarmored", 5}, {"Invulnerable", 6}, {"", -1},     {"medium", -1}};
    auto& tips = *entry(0).getComponent<Tooltips>();
    for (const auto& [armor, panel] : cases) {
        SCOPED_TRACE(armor);
        // The armour is read from the entry's text widget and not from the argument, which is why
        // the text is set by hand and the call gets a word that matches no armour. The match is
        // exact: "medium" in lower case opens the tooltip without a panel.
        below(entry(0), "Armortype")->getComponent<Text>()->text = armor;
        // Cleared so that a panel left from the case before cannot pass for the result of this
        // one.
        tips.target = nullptr;
        tips.DisplayTooltip("ignored");
        EXPECT_TRUE(tooltip.activeSelf());
        EXPECT_EQ(tips.targetArmor.get(), below(entry(0), "Armortype")->getComponent<Text>());
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(tooltip.child(i)->activeSelf(), i == panel) << i;
        EXPECT_EQ(tips.target.get(), panel >= 0 ? tooltip.child(panel) : nullptr);
        // The tooltip's button closes it with its panels.
        ASSERT_EQ(run(fmt::format(
                      "tap-object {}/TeamInspector/ScrollPanel/ArmorTooltip/CloseTooltip", kMenu)),
                  (Json{{"ok", true}}));
        EXPECT_FALSE(tooltip.activeSelf());
        for (int i = 0; i < 7; ++i)
            EXPECT_FALSE(tooltip.child(i)->activeSelf()) << i;
    }

    // Tapping an entry's armour shows the panel of the unit's own armour.
    list().ShowTeam("Humans");
    // ShowTeam has to come first, because the loop left "medium" in entry 0's text; filling the
    // list again restores the unit's real armour before the tap.
    ASSERT_EQ(run(fmt::format("tap-object {}/TeamInspector/ScrollPanel/UnitHolder/{}/Armortype",
                              kMenu, entry(0).name())),
              (Json{{"ok", true}}));
    const std::string armor = field(0, "Armortype");
    ASSERT_TRUE(tooltip.activeSelf());
    ASSERT_NE(tips.target.get(), nullptr);
    EXPECT_NE(tips.target->getComponent<Text>()->text.find(armor), std::string::npos) << armor;
}

}  // namespace
}  // namespace kw::test
