// The match scene as shipped, on the real roster: the setup menu's team buttons give the build
// overlay each team's six units, their upgrades are bought in a match, and team changes, Random's
// recruits and Prophet's mix all work with the real units. Names, prices and stats are read from
// the roster's templates, never written here, as the roster's numbers are tuned elsewhere.
#include <set>

#include "build_fixture.h"
#include "match/random_chooser_script.h"
#include "match/upgrades_script.h"
#include "platform/settings/settings_store.h"

namespace kw::test {
namespace {

constexpr const char* kSetup = "/Main UI/StartGameMenu";
const char* const kFixedTeams[] = {"HumanTeam", "OrcTeam", "NatureTeam", "UndeadTeam"};

class ShippedRosterTest : public BuildTest {
protected:
    // The holder of one team in the roster template the scene's team changer is made from.
    const GameObject& holder(const std::string& name) {
        const GameObject* roster = engine().findTemplate("Roster TeamChanger");
        EXPECT_NE(roster, nullptr);
        const GameObject* h = roster ? roster->findChild("Teams/" + name) : nullptr;
        if (!h)
            throw std::runtime_error("the roster has no team " + name);
        return *h;
    }
    std::vector<std::string> namesIn(const std::string& team) {
        std::vector<std::string> out;
        const GameObject& h = holder(team);
        for (int i = 0; i < h.childCount(); ++i)
            out.push_back(h.child(i)->name());
        return out;
    }
    std::vector<std::string> offered() {
        std::vector<std::string> out;
        for (const Ref<GameObject>& o : overlay().ActiveTeamList)
            out.push_back(o ? o->name() : "");
        return out;
    }
    // The template a card or a placed unit is named after.
    const BaseBehaviour& recordOf(const std::string& name) {
        const GameObject* t = engine().findTemplate(name);
        if (!t || !t->getComponent<BaseBehaviour>())
            throw std::runtime_error("no unit template " + name);
        return *t->getComponent<BaseBehaviour>();
    }
    int priceOf(const std::string& name) { return recordOf(name).price; }
    // Gold set outright, with the cards' marks brought up to date as a purchase would.
    void setGold(int gold) {
        bank().Gold(gold);
        overlay().UpdateCanAfford();
    }
    std::string pictureOf(const std::string& name) {
        const auto* picture = engine().findTemplate(name)->getComponent<Image>();
        return picture ? picture->sprite.name : "";
    }

    // Every team unlocked, then a fresh match whose setup menu reads the owned keys.
    void openWithEveryTeamOwned() {
        for (const char* key :
             {"OrcOwned", "NatureOwned", "UndeadOwned", "ProphetOwned", "RandomOwned"})
            engine().settings().setInt(key, 1);
        open();
    }
    // The player's way in: a difficulty, then a team button, which starts the match.
    void chooseInSetup(const std::string& teamButton) {
        tap(fmt::format("{}/DifficultyChooser/Normal", kSetup));
        tap(fmt::format("{}/TeamChooser/{}", kSetup, teamButton));
        engine().step();
        ASSERT_TRUE(animator("/Main Camera").getBool("WaveCompleted")) << "building is open";
    }
    // The cards show the offered units: each its picture and its price, white where the gold
    // reaches it and a bare silhouette where it does not.
    void expectCardsShowTheOffer() {
        const std::vector<std::string> names = offered();
        ASSERT_EQ(names.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const std::string& name = names[static_cast<size_t>(i)];
            SCOPED_TRACE(name);
            EXPECT_EQ(image(card(i)).sprite.name, pictureOf(name));
            EXPECT_EQ(textOf(price(i)), fmt::format("{}", priceOf(name)));
            const bool affordable = bank().Gold() >= priceOf(name);
            EXPECT_EQ(image(card(i)).raycastTarget, affordable);
            EXPECT_TRUE(image(silhouette(i)).raycastTarget);
        }
    }
};

// Reference texts inside an object's own tree, written from the object itself, so that a
// template and a copy of it elsewhere read alike.
void relativeToSelf(Json& j, const std::string& selfPath) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        if (text == selfPath)
            j = ".";
        else if (text.rfind(selfPath + "/", 0) == 0)
            j = "./" + text.substr(selfPath.size() + 1);
    } else if (j.is_structured()) {
        for (Json& item : j)
            relativeToSelf(item, selfPath);
    }
}

// A card places the holder's own copy, so each copy must be the very unit its template
// describes, every field of every component alike: otherwise a card would show, charge and
// field another unit than the one the content tables, the upgrade links and Random's pools name.
TEST_F(ShippedRosterTest, EveryCardOfTheRosterIsTheUnitItsTemplateDescribes) {
    const std::pair<const char*, int> holders[] = {{"HumanTeam", 6},  {"OrcTeam", 6},
                                                   {"NatureTeam", 6}, {"UndeadTeam", 6},
                                                   {"RandomTeam", 6}, {"SpecOps", 1}};
    for (const auto& [team, cards] : holders) {
        SCOPED_TRACE(team);
        const std::string holderPath = std::string("/TeamChanger/Teams/") + team;
        const std::vector<std::string> names = namesIn(team);
        ASSERT_EQ(static_cast<int>(names.size()), cards);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            ASSERT_NE(engine().findTemplate(name), nullptr) << "a card names its template";
            Json card = value(fmt::format("dump \"{}/{}\"", holderPath, name));
            Json unit = value(fmt::format("dump \"template:{}\"", name));
            relativeToSelf(card, holderPath + "/" + name);
            relativeToSelf(unit, "template:" + name);
            // Where they differ, as a patch from the template to the card.
            const Json differences = Json::diff(unit, card);
            EXPECT_TRUE(differences.empty()) << differences.dump();
        }
    }
}

// Each team button of the setup menu gives the overlay that team's six real cards.
TEST_F(ShippedRosterTest, EachSetupTeamButtonOffersThatTeamsSixRealUnits) {
    struct Case {
        const char* button;
        const char* team;
        const char* holder;
    };
    const Case cases[] = {{"Humans", "Human", "HumanTeam"},
                          {"Orcs", "Orc", "OrcTeam"},
                          {"Nature", "Nature", "NatureTeam"},
                          {"Undead", "Undead", "UndeadTeam"},
                          {"Random", "Random", "RandomTeam"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        openWithEveryTeamOwned();
        chooseInSetup(c.button);
        EXPECT_EQ(flow().currentTeam, c.team);
        EXPECT_EQ(offered(), namesIn(c.holder));
        EXPECT_EQ(bank().Wood(), 80) << "the first pick is free";
        expectCardsShowTheOffer();
    }
}

// Prophet's cards are, tier by tier, a unit of that tier of one of the four teams, or at the top
// tier the special unit; they are priced and shown like any team's.
TEST_F(ShippedRosterTest, TheProphetButtonOffersAMixOfTheRealTeamsTierByTier) {
    openWithEveryTeamOwned();
    chooseInSetup("Prophet");
    EXPECT_EQ(flow().currentTeam, "Prophet");
    const std::vector<std::string> mix = offered();
    ASSERT_EQ(mix.size(), 6u);
    for (size_t tier = 0; tier < 6; ++tier) {
        std::set<std::string> allowed;
        for (const char* team : kFixedTeams)
            allowed.insert(namesIn(team).at(tier));
        if (tier == 5)
            allowed.insert(namesIn("SpecOps").at(0));
        EXPECT_TRUE(allowed.count(mix[tier])) << "tier " << tier + 1 << ": " << mix[tier];
    }
    expectCardsShowTheOffer();
}

// Every upgrade link of every real team unit, bought in a match: tap the placed unit, its upgrade
// list shows the linked units at their prices, and the confirmed upgrade stands on the slot.
TEST_F(ShippedRosterTest, EveryRealUpgradeLinkIsBoughtInAMatch) {
    struct Team {
        const char* operation;
        const char* holder;
    };
    const Team teams[] = {{"changeToHuman", "HumanTeam"},
                          {"changeToOrc", "OrcTeam"},
                          {"ChangeToNature", "NatureTeam"},
                          {"ChangeToUndead", "UndeadTeam"}};
    for (const Team& team : teams) {
        SCOPED_TRACE(team.holder);
        open();
        pick(team.operation);
        startMatch();
        engine().step();
        int nextSlot = 1;
        for (int tier = 0; tier < 6; ++tier) {
            const std::string base = namesIn(team.holder).at(static_cast<size_t>(tier));
            auto* links = engine().findTemplate(base)->getComponent<UpgradesScript>();
            ASSERT_NE(links, nullptr) << base;
            const std::vector<Ref<GameObject>> list = links->makeList();
            for (int k = 0; k < 5; ++k) {
                const GameObject* upgrade = list[static_cast<size_t>(k)].get();
                if (!upgrade || !upgrade->getComponent<BaseBehaviour>())
                    continue;
                const std::string upgradeName = upgrade->name();
                SCOPED_TRACE(base + " to " + upgradeName);
                ASSERT_LE(nextSlot, 8) << "the grid has eight slots";
                const int n = nextSlot++;
                setGold(priceOf(base) + priceOf(upgradeName));
                GameObject& placed = place(tier, n);
                ASSERT_EQ(placed.name(), base);
                ASSERT_EQ(bank().Gold(), priceOf(upgradeName));

                tap(placed.path());
                ASSERT_TRUE(overlay().updateListActive);
                EXPECT_EQ(image(card(k)).sprite.name, pictureOf(upgradeName));
                EXPECT_EQ(textOf(price(k)), fmt::format("{}", priceOf(upgradeName)));
                EXPECT_TRUE(image(card(k)).raycastTarget) << "exactly affordable";
                EXPECT_EQ(image(card(5)).sprite.name, "Sell");
                tapCard(k);
                EXPECT_EQ(image(card(k)).sprite.name, "Confirm");
                tapCard(k);
                engine().step();

                GameObject* upgraded = unitOn(slot(n));
                ASSERT_NE(upgraded, nullptr);
                EXPECT_EQ(upgraded->name(), upgradeName);
                EXPECT_EQ(object(slotPath(n)).childCount(), 1) << "the old unit is gone";
                EXPECT_EQ(bank().Gold(), 0);
                EXPECT_EQ(slot(n).totalWorth, priceOf(base) + priceOf(upgradeName));
                EXPECT_EQ(message(), fmt::format("Upgraded {} to {} for {} gold ", base,
                                                 upgradeName, priceOf(upgradeName)));
                const BaseBehaviour& record = *upgraded->getComponent<BaseBehaviour>();
                EXPECT_EQ(record.maxHitPoint, recordOf(upgradeName).maxHitPoint);
                EXPECT_EQ(record.hitpoint, record.maxHitPoint);
                EXPECT_FALSE(overlay().updateListActive) << "back to the team cards";
            }
        }
        EXPECT_GT(nextSlot, 6) << "every base unit has an upgrade";
    }
}

// One match through the changes: Humans from the setup menu, a unit placed, then Random for ore
// (the unit stays; a recruit becomes a real unit of its tier), then Prophet, which closes the
// fixed teams.
TEST_F(ShippedRosterTest, TeamChangesRandomRecruitsAndProphetWorkWithTheRealUnits) {
    openWithEveryTeamOwned();
    chooseInSetup("Humans");
    const std::string footman = namesIn("HumanTeam").at(0);
    int total = priceOf(footman);
    for (const std::string& recruit : namesIn("RandomTeam"))
        total += priceOf(recruit);
    setGold(total);
    GameObject& first = place(0, 1);
    ASSERT_EQ(first.name(), footman);

    bank().AddWood(400 - bank().Wood());
    pick("ChangeToRandomTeam");
    EXPECT_EQ(message(), "Changed team to Random and paid 200 ore");
    EXPECT_EQ(offered(), namesIn("RandomTeam"));
    EXPECT_EQ(unitOn(slot(1)), &first) << "the grid keeps its units";
    expectCardsShowTheOffer();

    for (int tier = 0; tier < 6; ++tier) {
        const std::string recruit = namesIn("RandomTeam").at(static_cast<size_t>(tier));
        SCOPED_TRACE(recruit);
        std::set<std::string> pool;
        for (const Ref<GameObject>& u :
             engine().findTemplate(recruit)->getComponent<RandomChooserScript>()->tierUnits)
            pool.insert(u->name());
        std::set<std::string> tierUnits;
        for (const char* team : kFixedTeams)
            tierUnits.insert(namesIn(team).at(static_cast<size_t>(tier)));
        EXPECT_EQ(pool, tierUnits) << "a recruit draws from its own tier of every team";

        const int gold = bank().Gold();
        dragCardTo(tier, slotPath(tier + 2));
        engine().step();
        engine().step();
        GameObject* unit = unitOn(slot(tier + 2));
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(pool.count(unit->name())) << unit->name();
        EXPECT_EQ(bank().Gold(), gold - priceOf(recruit)) << "the card's price is paid";
        EXPECT_EQ(slot(tier + 2).totalWorth, priceOf(recruit));
        EXPECT_EQ(unit->getComponent<BaseBehaviour>()->maxHitPoint,
                  recordOf(unit->name()).maxHitPoint);
    }

    pick("changeToProphet");
    EXPECT_EQ(message(), "Changed team to Prohpet and paid 200 ore");
    EXPECT_EQ(bank().Wood(), 0);
    EXPECT_EQ(offered().size(), 6u);
    expectCardsShowTheOffer();
    bank().AddWood(200);
    pick("changeToOrc");
    EXPECT_EQ(message(), "Can not change back to a team previously played the same game");
    EXPECT_EQ(flow().currentTeam, "Prophet");
}

// The info panel keys its "???" on "tier" in the card's name: every shipped recruit must carry
// it, or its card would show the placeholder's own 1 hit point and default types.
TEST_F(ShippedRosterTest, EveryRandomRecruitCardShowsQuestionMarks) {
    openWithEveryTeamOwned();
    chooseInSetup("Random");
    ASSERT_EQ(offered(), namesIn("RandomTeam"));
    const auto row = [](int i, const char* child) {
        return fmt::format("/Main UI/InfoPanel/Slots/Row{}/{}", i, child);
    };
    for (int i = 0; i < 6; ++i) {
        const std::string recruit = offered().at(static_cast<size_t>(i));
        SCOPED_TRACE(recruit);
        tapCard(i);
        ASSERT_EQ(panel().ClickedTarget()->gameObject().name(), recruit);
        EXPECT_EQ(textOf(row(0, "UnitNameText")), recruit);
        for (const std::string& path :
             {row(3, "DamageTypeText"), row(4, "ArmorTypeText"), row(6, "AbilityTitle"),
              row(2, "HealthText"), row(1, "DamageText"), row(5, "AttackSpeedText"),
              row(7, "AttackRangeText")})
            EXPECT_EQ(textOf(path), "???") << path;
        EXPECT_EQ(textOf(row(6, "AbilityText")), "");
        EXPECT_EQ(image(row(4, "ArmorTypeImage")).sprite, panel().noAbilityImage);
        EXPECT_EQ(image(row(0, "UnitImage")).sprite.name, pictureOf(recruit));
    }
}

}  // namespace
}  // namespace kw::test
