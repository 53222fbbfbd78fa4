// The game's unit roster as the runtime loads it: four teams of six tiers, their upgrades, the
// abilities they carry, Random's recruits, Prophet's special unit, and the generated tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "abilities/ability.h"
#include "abilities/attackspeed_aura.h"
#include "abilities/buff_random_unit.h"
#include "abilities/command_aura.h"
#include "abilities/damage_cone.h"
#include "abilities/greater_heal.h"
#include "abilities/heal.h"
#include "abilities/healing_aura.h"
#include "abilities/leadership_aura.h"
#include "abilities/mind_control.h"
#include "abilities/necromancy.h"
#include "abilities/rain_of_fire.h"
#include "abilities/smite.h"
#include "abilities/stomp.h"
#include "abilities/summon.h"
#include "abilities/superior_healing_aura.h"
#include "match/minion_spawner.h"
#include "match/random_chooser_script.h"
#include "match/send_list.h"
#include "match/upgrades_script.h"
#include "platform/ui/widget_rect.h"
#include "tests/units/unit_fixture.h"
#include "units/bounce_attack.h"
#include "units/chance_on_hit_attackspeed.h"
#include "units/chance_on_hit_summon.h"
#include "units/coupdegrace.h"
#include "units/crit.h"
#include "units/damage_block.h"
#include "units/damage_over_time.h"
#include "units/double_strike.h"
#include "units/illusions.h"
#include "units/lifesteal.h"
#include "units/shield_wall.h"
#include "units/splash.h"
#include "units/split_on_death.h"
#include "units/split_shot.h"
#include "units/stun.h"
#include "units/thorns.h"

namespace kw::test {
namespace {

// Checks the unit roster by reading one template object whose children under "Teams/" hold the
// copies that make up each team. Each copy is turned into the template of the same name, and most
// checks are made on that template, with pointer equality meaning the same unit. Upgraded units
// are reached by following upgrade links from the team units. Two tests put units on the lane and
// run the engine, two load the match scene to judge its minions, and two compare the generated
// tables with the content.
constexpr const char* kRoster = "Roster TeamChanger";
// Random's cards and the special units sit in holders of their own beside these, so tests that
// loop over this list never see them.
const char* const kTeams[] = {"HumanTeam", "OrcTeam", "NatureTeam", "UndeadTeam"};
// Also the number of Random's cards. A child's index is its tier less one, so index 0 is tier 1 in
// each team and in Random's holder alike.
constexpr int kTiers = 6;

// Empty slots are skipped and the rest keep their slot order, so the size is the number of
// upgrades and two results can be compared as they are. A unit without an UpgradesScript gives the
// same empty list as one whose slots are all empty.
std::vector<GameObject*> upgradesOf(const GameObject& unit) {
    std::vector<GameObject*> out;
    if (auto* us = unit.getComponent<UpgradesScript>())
        for (const Ref<GameObject>* r : {&us->Upgrade1, &us->Upgrade2, &us->Upgrade3, &us->Upgrade4,
                                         &us->Upgrade5, &us->Upgrade6})
            if (*r)
                out.push_back(r->get());
    return out;
}

// Each use with a component type yields an ordinary function, so its address can be stored in a
// table and called later.
template <class T>
bool has(const GameObject& o) {
    return o.getComponent<T>() != nullptr;
}

// Pairs a name for failure messages with a check for one component type. Types can't be looped
// over at run time, but a table of function pointers can.
struct AbilityKind {
    const char* name;
    bool (*on)(const GameObject&);
};

// Every ability and modifier the game has; each must serve at least one roster unit.
const AbilityKind kAbilityKinds[] = {
    {"Splash", has<Splash>},
    {"SplitShot", has<SplitShot>},
    {"Crit", has<Crit>},
    {"DoubleStrike", has<DoubleStrike>},
    {"Coupdegrace", has<Coupdegrace>},
    {"ChanceOnHitAttackspeed", has<ChanceOnHitAttackspeed>},
    {"ChanceOnHitSummon", has<ChanceOnHitSummon>},
    {"Lifesteal", has<Lifesteal>},
    {"BounceAttack", has<BounceAttack>},
    {"DamageOverTime", has<DamageOverTime>},
    {"Stun", has<Stun>},
    {"DamageBlock", has<DamageBlock>},
    {"Thorns", has<Thorns>},
    {"ShieldWall", has<ShieldWall>},
    {"SplitOnDeath", has<SplitOnDeath>},
    {"Illusions", has<Illusions>},
    {"AttackspeedAura", has<AttackspeedAura>},
    {"CommandAura", has<CommandAura>},
    {"HealingAura", has<HealingAura>},
    {"LeadershipAura", has<LeadershipAura>},
    {"SuperiorHealingAura", has<SuperiorHealingAura>},
    {"Heal", has<Heal>},
    {"GreaterHeal", has<GreaterHeal>},
    {"DamageCone", has<DamageCone>},
    {"RainOfFire", has<RainOfFire>},
    {"Stomp", has<Stomp>},
    {"Smite", has<Smite>},
    {"Summon", has<Summon>},
    {"Necromancy", has<Necromancy>},
    {"MindControl", has<MindControl>},
    {"BuffRandomUnit", has<BuffRandomUnit>},
};

class RosterTest : public UnitTest {
protected:
    // EXPECT is used because gtest's ASSERT macros return without a value and so don't compile in
    // a function that returns one. A missing team is recorded as a failure, and the roster object
    // itself is handed back so that the caller still has a reference.
    GameObject& holder(const std::string& name) {
        GameObject* roster = engine().findTemplate(kRoster);
        EXPECT_NE(roster, nullptr) << kRoster;
        GameObject* h = roster ? roster->findChild("Teams/" + name) : nullptr;
        EXPECT_NE(h, nullptr) << name;
        return h ? *h : *roster;
    }
    // The template a holder's copy stands for: upgrade links and Random's pools name these.
    GameObject* templateOf(const GameObject& copy) { return engine().findTemplate(copy.name()); }

    // Keeps the holder's order, so bases(team)[tier] is the unit of that tier. A copy with no
    // template leaves a null in its place rather than moving the later tiers down.
    std::vector<GameObject*> bases(const std::string& team) {
        std::vector<GameObject*> out;
        GameObject& h = holder(team);
        for (int i = 0; i < h.childCount(); ++i)
            out.push_back(templateOf(*h.child(i)));
        return out;
    }
    // Every unit a player can field: the team units, Prophet's special unit, and all that
    // they upgrade to, each once.
    std::vector<GameObject*> rosterUnits() {
        // Units still to visit, used as a stack: the last one pushed is taken first, so the result
        // isn't in team or tier order.
        std::vector<GameObject*> todo;
        for (const char* team : kTeams)
            for (GameObject* b : bases(team))
                todo.push_back(b);
        GameObject& specials = holder("SpecOps");
        // Only the first child counts as the special unit; others in the holder are not followed.
        if (specials.childCount() > 0)
            todo.push_back(templateOf(*specials.child(0)));
        std::vector<GameObject*> out;
        std::set<GameObject*> seen;
        while (!todo.empty()) {
            GameObject* u = todo.back();
            todo.pop_back();
            // Drops nulls left by a missing template and units already listed. If two units
            // upgrade to the same third one, it is pushed twice but listed once, and links that
            // led back to an earlier unit could not keep the loop going for ever.
            if (!u || !seen.insert(u).second)
                continue;
            out.push_back(u);
            for (GameObject* up : upgradesOf(*u))
                todo.push_back(up);
        }
        return out;
    }
    static bool carriesAbility(const GameObject& unit) { return has<Ability>(unit); }
};

TEST_F(RosterTest, EveryTeamHoldsSixUnitsThatAreTemplatesOfTheirOwn) {
    // Shared by all teams, so a name used twice is caught across teams too. Templates are looked
    // up by name, so two copies of one name would stand for a single template.
    std::set<std::string> names;
    for (const char* team : kTeams) {
        GameObject& h = holder(team);
        // Must stop the test on a mismatch, since the loop below indexes children up to kTiers.
        ASSERT_EQ(h.childCount(), kTiers) << team;
        for (int i = 0; i < kTiers; ++i) {
            const GameObject& copy = *h.child(i);
            GameObject* t = templateOf(copy);
            ASSERT_NE(t, nullptr) << team << " tier " << i + 1 << ": " << copy.name();
            EXPECT_TRUE(names.insert(copy.name()).second) << copy.name() << " in two teams";
            // The holder's copy and the template must agree, or the card and the placed unit
            // would differ in price.
            EXPECT_EQ(copy.getComponent<BaseBehaviour>()->price,
                      t->getComponent<BaseBehaviour>()->price)
                << copy.name();
            // Compares pointers slot by slot: both must link to the very same objects in the same
            // order, not just to objects of equal names.
            EXPECT_EQ(upgradesOf(copy), upgradesOf(*t)) << copy.name();
        }
    }
}

TEST_F(RosterTest, EveryRosterUnitIsAWholeLegionnaire) {
    std::vector<GameObject*> units = rosterUnits();
    // 4 teams of 6 tiers, each unit with at least one upgrade of its own, make 48. Without this
    // floor, a walk that found few units would let the loop below pass with little checked.
    ASSERT_GE(units.size(), static_cast<size_t>(4 * kTiers * 2));
    for (GameObject* u : units) {
        SCOPED_TRACE(u->name());
        EXPECT_TRUE(u->compareTag("Legionnaire"));
        auto* bb = u->getComponent<BaseBehaviour>();
        ASSERT_NE(bb, nullptr);
        EXPECT_GT(bb->maxHitPoint, 0.0f);
        EXPECT_GT(bb->baseDamage, 0.0f);
        EXPECT_GT(bb->attackSpeed, 0.0f);
        EXPECT_GT(bb->price, 0);
        // Compared as numbers, so a value outside the span from Unarmored to Hero fails.
        EXPECT_GE(static_cast<int>(bb->armortype), static_cast<int>(ArmorType::Unarmored));
        EXPECT_LE(static_cast<int>(bb->armortype), static_cast<int>(ArmorType::Hero));
        EXPECT_TRUE(bb->healthBar) << "no health bar";
        EXPECT_NE(u->getComponent("MeshShape"), nullptr) << "no shape";
        EXPECT_NE(u->getComponent<UpgradesScript>(), nullptr) << "no Sell card";
        // A range of 10 or more counts as ranged, the same bound the match's minions are held to
        // further down.
        if (bb->attackRange >= 10) {
            EXPECT_TRUE(bb->projectile) << "ranged without a projectile";
        }
        if (carriesAbility(*u)) {
            EXPECT_FALSE(bb->abilityName.empty()) << "ability without a name for the panel";
        }
    }
}

TEST_F(RosterTest, EveryRosterUnitStartsOnTheLane) {
    std::vector<GameObject*> units = rosterUnits();
    float x = 0.0f;
    for (GameObject* u : units) {
        SCOPED_TRACE(u->name());
        // Units stand 3 apart along x, so that no two are placed on the same spot.
        BaseBehaviour& placed = place(u->name(), kOpenLane + glm::vec3(x, 0.0f, 0.0f));
        x += 3.0f;
        // The lookup by name after the engine has run depends on a placed unit keeping its
        // template's name.
        EXPECT_EQ(placed.gameObject().name(), u->name());
        EXPECT_FLOAT_EQ(placed.hitpoint, placed.maxHitPoint);
        EXPECT_FALSE(placed.alreadyDiedOnce);
    }
    engine().advance(2);
    // Active objects only: the match's team changer holds inactive copies of the same names.
    for (GameObject* u : units) {
        GameObject* live = engine().find(u->name());
        ASSERT_NE(live, nullptr) << u->name();
        EXPECT_FALSE(live->getComponent<BaseBehaviour>()->alreadyDiedOnce) << u->name();
    }
}

TEST_F(RosterTest, EveryBaseUnitHasAnUpgradeThatCostsMore) {
    int withTwo = 0;
    for (const char* team : kTeams)
        for (GameObject* base : bases(team)) {
            ASSERT_NE(base, nullptr);
            SCOPED_TRACE(base->name());
            std::vector<GameObject*> ups = upgradesOf(*base);
            EXPECT_GE(ups.size(), 1u);
            withTwo += ups.size() >= 2 ? 1 : 0;
            for (GameObject* up : ups) {
                // A link must name a template, not some copy inside another object.
                EXPECT_EQ(engine().findTemplate(up->name()), up) << up->name();
                // Strictly more: an upgrade at the same price as its base fails.
                EXPECT_GT(up->getComponent<BaseBehaviour>()->price,
                          base->getComponent<BaseBehaviour>()->price)
                    << up->name();
            }
        }
    EXPECT_GE(withTwo, 2);
}

TEST_F(RosterTest, EveryAbilityServesSomeUnitAndHalfTheUnitsCarryOne) {
    std::vector<GameObject*> units = rosterUnits();
    // A unit that carries several kinds counts for each of them.
    for (const AbilityKind& kind : kAbilityKinds) {
        int users = 0;
        for (GameObject* u : units)
            users += kind.on(*u) ? 1 : 0;
        EXPECT_GE(users, 1) << kind.name << " is carried by no roster unit";
    }
    size_t carrying = 0;
    for (GameObject* u : units)
        carrying += carriesAbility(*u) ? 1 : 0;
    // Doubling the count avoids the rounding of a division. With 49 units, 24 carriers give 48 and
    // fail, while 49 / 2 would round down to 24 and let them pass.
    EXPECT_GE(carrying * 2, units.size());
}

TEST_F(RosterTest, PricesRiseWithTierFromAboutTenToAboutAHundred) {
    for (const char* team : kTeams) {
        SCOPED_TRACE(team);
        std::vector<GameObject*> b = bases(team);
        ASSERT_EQ(b.size(), static_cast<size_t>(kTiers));
        // Starts at the second tier because each is compared with the one before it. Equal prices
        // fail as well.
        for (int i = 1; i < kTiers; ++i)
            EXPECT_GT(b[i]->getComponent<BaseBehaviour>()->price,
                      b[i - 1]->getComponent<BaseBehaviour>()->price)
                << "tier " << i + 1;
        // As prices rise strictly, bounding the two ends bounds the tiers between them too: all
        // lie from 5 to 130.
        EXPECT_GE(b.front()->getComponent<BaseBehaviour>()->price, 5);
        EXPECT_LE(b.front()->getComponent<BaseBehaviour>()->price, 15);
        EXPECT_GE(b.back()->getComponent<BaseBehaviour>()->price, 80);
        EXPECT_LE(b.back()->getComponent<BaseBehaviour>()->price, 130);
    }
}

TEST_F(RosterTest, RandomRecruitsDrawFromTheirOwnTierOfEveryTeam) {
    GameObject& random = holder("RandomTeam");
    ASSERT_EQ(random.childCount(), kTiers);
    for (int tier = 0; tier < kTiers; ++tier) {
        const GameObject& card = *random.child(tier);
        SCOPED_TRACE(card.name());
        auto* chooser = card.getComponent<RandomChooserScript>();
        ASSERT_NE(chooser, nullptr);
        // Sets of pointers make the order of the pool irrelevant. A pool that named a holder's
        // copy instead of the template would not match, even with the same name.
        std::set<GameObject*> pool, expected;
        for (const Ref<GameObject>& r : chooser->tierUnits)
            pool.insert(r.get());
        // For index 0 this gathers the first unit of each of the four teams.
        for (const char* team : kTeams)
            expected.insert(bases(team)[tier]);
        EXPECT_EQ(pool, expected);
        EXPECT_GT(card.getComponent<BaseBehaviour>()->price, 0);
    }
}

TEST_F(RosterTest, APlacedRandomRecruitBecomesOneUnitOfItsTier) {
    GameObject& random = holder("RandomTeam");
    ASSERT_EQ(random.childCount(), kTiers);
    for (int tier = 0; tier < kTiers; ++tier) {
        std::string card = random.child(tier)->name();
        SCOPED_TRACE(card);
        GameObject* original = engine().findTemplate(card);
        ASSERT_NE(original, nullptr);
        // Cards are spaced 4 apart. The quaternion is written with w first, so (1, 0, 0, 0) means
        // no rotation.
        engine().instantiate(*original, kOpenLane + glm::vec3(4.0f * tier, 0.0f, 0.0f),
                             glm::quat(1, 0, 0, 0));
        // One step is all the card gets to turn into its unit.
        engine().step();
        // Active objects only: the match's team changer holds inactive copies of these names.
        EXPECT_EQ(engine().find(card), nullptr) << "the card stayed on the lane";
        int became = 0;
        for (const char* team : kTeams)
            became += engine().find(bases(team)[tier]->name()) ? 1 : 0;
        // Units from earlier rounds are still on the lane, but only the four names of this tier
        // are counted. The count is sound because no name appears in two teams.
        EXPECT_EQ(became, 1);
    }
}

TEST_F(RosterTest, ProphetsSpecialUnitOutranksTheTopTier) {
    GameObject& specials = holder("SpecOps");
    ASSERT_GE(specials.childCount(), 1);
    GameObject* special = templateOf(*specials.child(0));
    ASSERT_NE(special, nullptr);
    EXPECT_TRUE(carriesAbility(*special));
    EXPECT_FALSE(upgradesOf(*special).empty());
    // An equal price is enough here, unlike between tiers.
    for (const char* team : kTeams)
        EXPECT_GE(special->getComponent<BaseBehaviour>()->price,
                  bases(team).back()->getComponent<BaseBehaviour>()->price)
            << team;
}

// docs/content.md is generated; each roster row must show the values the runtime loaded.
TEST_F(RosterTest, ContentTablesShowTheLoadedUnits) {
    // Built from the source folder fixed at compile time, so the test doesn't depend on the
    // directory it is run from.
    std::filesystem::path doc = std::filesystem::path(KW_SOURCE_DIR) / "docs" / "content.md";
    std::ifstream in(doc);
    ASSERT_TRUE(in) << "docs/content.md is missing";
    std::stringstream text;
    text << in.rdbuf();
    for (GameObject* u : rosterUnits()) {
        const BaseBehaviour& bb = *u->getComponent<BaseBehaviour>();
        // The match is on text, so the formats must agree with the way the table is written. {:g}
        // drops trailing zeros: a speed of 1.5 shows as 1.5 and 100 hit points as 100, giving a
        // row such as "| Name | 10 | 100 | 5 | 1.5 | 2 |". Further cells may follow, as only this
        // run of cells is searched for.
        std::string cells =
            fmt::format("| {} | {} | {:g} | {:g} | {:g} | {} |", u->name(), bb.price,
                        bb.maxHitPoint, bb.baseDamage, bb.attackSpeed, bb.attackRange);
        EXPECT_NE(text.str().find(cells), std::string::npos) << cells;
    }
}

// The whole file must be what the tool makes from the content now, so a change to any unit,
// minion or wave that was not followed by a run of the tool fails here.
// A ranged minion without a projectile never shoots: it stops at its range and stands there,
// so the wave it belongs to can never end. The match's wave minions and mercenaries alike.
TEST_F(RosterTest, EveryRangedMinionOfTheMatchShoots) {
    auto load = engine().loadScene("GameScene");
    engine().step();
    ASSERT_FALSE(load->failed()) << load->error();
    std::vector<const GameObject*> minions;
    for (const Minions& entry : MinionSpawner::wave)
        minions.push_back(entry.minion.get());
    // The two endless waves are kept apart from the wave list, so they are added by name.
    minions.push_back(MinionSpawner::hardInfiniteWave.minion.get());
    minions.push_back(MinionSpawner::impossibleInfiniteWave.minion.get());
    auto* sends = componentOf<SendList>(engine().findWithTag("sendOverlay"));
    ASSERT_NE(sends, nullptr);
    ASSERT_EQ(sends->sendList.size(), static_cast<size_t>(SendList::kKinds));
    for (const Ref<GameObject>& mercenary : sends->sendList)
        minions.push_back(mercenary.get());
    // Counts entries, not distinct minions: one that appears in several waves adds to it each
    // time. The check at the end needs at least five, so the test can't pass by finding nothing
    // ranged.
    int ranged = 0;
    for (const GameObject* m : minions) {
        // Empty links are gathered along with the rest and fail here, before anything is read
        // through them.
        ASSERT_NE(m, nullptr);
        const BaseBehaviour* unit = m->getComponent<BaseBehaviour>();
        ASSERT_NE(unit, nullptr) << m->name();
        if (unit->attackRange < 10)
            continue;
        ++ranged;
        EXPECT_NE(unit->projectile.get(), nullptr) << m->name() << " has no projectile";
    }
    EXPECT_GT(ranged, 4) << "the waves and the mercenaries hold ranged minions";
}

// The match names its minions in fixed sentences: "spawning 12 <name>s" at a wave's start and
// "Sent a <name after its first word>" for a mercenary. The names are chosen so that both read
// as English: no plural like "Wolfs" or "Harpys", no "a Ogre".
TEST_F(RosterTest, TheMatchsSentencesAboutItsMinionsRead) {
    auto load = engine().loadScene("GameScene");
    engine().step();
    ASSERT_FALSE(load->failed()) << load->error();
    const auto endsWith = [](const std::string& s, const std::string& end) {
        // The length is tested first because sizes are unsigned: for a string shorter than the
        // ending, the subtraction would wrap round to a huge position and compare would throw.
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    const auto isVowel = [](char c) {
        return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos;
    };
    ASSERT_FALSE(MinionSpawner::wave.empty());
    for (const Minions& entry : MinionSpawner::wave) {
        ASSERT_NE(entry.minion.get(), nullptr);
        const std::string plural = entry.minion->name() + "s";
        // Endings that adding a plain "s" gets wrong, as in "Wolfs", or where English wants "es".
        for (const char* wrong : {"fs", "ss", "xs", "chs", "shs"})
            EXPECT_FALSE(endsWith(plural, wrong)) << plural;
        // A "y" after a consonant should become "ies". "Harpys" has 'p' third from the end and
        // fails; "Monkeys" has 'e' there and passes. The size test keeps that index within the
        // string.
        EXPECT_FALSE(plural.size() > 2 && endsWith(plural, "ys") &&
                     !isVowel(plural[plural.size() - 3]))
            << plural;
    }
    auto* sends = componentOf<SendList>(engine().findWithTag("sendOverlay"));
    ASSERT_NE(sends, nullptr);
    ASSERT_FALSE(sends->sendList.empty());
    for (const Ref<GameObject>& mercenary : sends->sendList) {
        const std::string& name = mercenary->name();
        const size_t space = name.find(' ');
        // "Big Ogre" is announced as "Ogre" and fails on its 'O'. A name of one word is used
        // whole.
        const std::string announced = space == std::string::npos ? name : name.substr(space + 1);
        // A name whose first space is its last character leaves nothing to announce; stopping here
        // keeps the next line from judging an empty string.
        ASSERT_FALSE(announced.empty()) << name;
        EXPECT_FALSE(isVowel(announced[0])) << "Sent a " << announced;
    }
}

// A plain TEST, as it runs an outside script and needs no game engine.
TEST(ContentTables, DocumentIsUpToDate) {
    // Tries an empty program first, with its output thrown away, so that a machine without python3
    // skips the test instead of failing it.
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    std::filesystem::path root = KW_SOURCE_DIR;
    std::string tool = (root / "scripts" / "content-tables").string();
    // The single quotes keep a path with spaces in one piece when the shell reads the command. An
    // exit status other than 0 fails the test.
    std::string command = fmt::format("python3 '{}' --check --root '{}'", tool, root.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << "run scripts/content-tables";
}

}  // namespace
}  // namespace kw::test
