// Filling the showcase list from unit templates: one entry per unit, upgrades after their base.
#include "units/unit_filler_script.h"

#include <fmt/format.h>

#include "common/damage_types.h"
#include "match/upgrades_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "units/base_behaviour.h"
#include "units/unit_pictures.h"

namespace kw {

namespace {

// Finds a part of an entry by the child's name. Null covers both a missing child and a child
// without a T, so callers need a single test.
template <class T>
T* childComponent(GameObject& entry, std::string_view name) {
    GameObject* child = entry.findChild(name);
    return child ? child->getComponent<T>() : nullptr;
}

void setText(GameObject& entry, std::string_view name, std::string text) {
    if (Text* t = childComponent<Text>(entry, name))
        t->text = std::move(text);
}

void setPicture(GameObject& entry, std::string_view name, const Picture& picture) {
    if (Image* image = childComponent<Image>(entry, name))
        image->sprite = picture;
}

// The container is a pointer to member, since the table is a compile-time constant while the
// containers belong to one UnitFillerScript; ShowTeam joins the two. Waves is absent because its
// children are waves holding a minion, not tier units with upgrade links.
struct TeamTitle {
    const char* team;
    const char* title;
    Ref<GameObject> UnitFillerScript::*container;
};

constexpr TeamTitle kTeams[] = {
    {"Humans", "HUMANS", &UnitFillerScript::humans},
    {"Orcs", "ORCS", &UnitFillerScript::orcs},
    {"Nature", "NATURE", &UnitFillerScript::nature},
    {"Undead", "UNDEAD", &UnitFillerScript::undead},
};

}  // namespace

void UnitFillerScript::describe(TypeBuilder<UnitFillerScript>& t) {
    t.field("humans", &UnitFillerScript::humans)
        .field("orcs", &UnitFillerScript::orcs)
        .field("nature", &UnitFillerScript::nature)
        .field("undead", &UnitFillerScript::undead)
        .field("waves", &UnitFillerScript::waves)
        .field("rangeImg", &UnitFillerScript::rangeImg)
        .field("meleeImg", &UnitFillerScript::meleeImg)
        .field("noAbilityImage", &UnitFillerScript::noAbilityImage)
        .field("teamText", &UnitFillerScript::teamText)
        .field("unitMenu", &UnitFillerScript::unitMenu)
        .field("count", &UnitFillerScript::count)
        .operation("ShowTeam", &UnitFillerScript::ShowTeam)
        .operation("AddUnit", &UnitFillerScript::AddUnit)
        .operation("ActivateAll", &UnitFillerScript::ActivateAll);
}

void UnitFillerScript::start() {
    scrollToTop();
}

void UnitFillerScript::scrollToTop() {
    if (unitMenu)
        unitMenu->setVerticalNormalizedPosition(1.0f);
}

// Fills entries from the front, with count as the next free one, then hides those from count on. A
// tier unit with three upgrades of two further upgrades each takes 1 + 3 + 6 = 10 entries, so
// three such tiers fill all 30. An unknown name fills nothing, and teamText keeps its last title.
void UnitFillerScript::ShowTeam(std::string team) {
    count = 0;
    const TeamTitle* chosen = nullptr;
    for (const TeamTitle& t : kTeams)
        if (team == t.team)
            chosen = &t;
    if (chosen) {
        if (teamText)
            teamText->text = chosen->title;
        if (GameObject* container = (this->*chosen->container).get()) {
            for (int i = 0; i < container->childCount(); ++i) {
                GameObject* base = container->child(i);
                // The tier comes from the position in the container, so reordering its children
                // renumbers the tiers shown.
                const int tier = i + 1;
                addNext(base, 1, tier, true);
                auto* links = base->getComponent<UpgradesScript>();
                if (!links)
                    continue;
                const Ref<GameObject>* upgrades[] = {&links->Upgrade1, &links->Upgrade2,
                                                     &links->Upgrade3};
                // An empty link is skipped but keeps its number: with Upgrade2 unset, the unit in
                // Upgrade3 is still labelled 3, and its own upgrades 3.1 and 3.2.
                for (int k = 1; k <= 3; ++k) {
                    GameObject* upgrade = upgrades[k - 1]->get();
                    if (!upgrade)
                        continue;
                    addNext(upgrade, static_cast<float>(k), tier, false);
                    auto* further = upgrade->getComponent<UpgradesScript>();
                    if (!further)
                        continue;
                    // Labels k.1 and k.2, divided last so each is the float nearest its decimal.
                    if (GameObject* u1 = further->Upgrade1.get())
                        addNext(u1, static_cast<float>(k * 10 + 1) / 10.0f, tier, false);
                    if (GameObject* u2 = further->Upgrade2.get())
                        addNext(u2, static_cast<float>(k * 10 + 2) / 10.0f, tier, false);
                }
            }
        }
    } else if (team == "Waves") {
        if (teamText)
            teamText->text = "MINIONS";
        if (GameObject* container = waves.get()) {
            for (int i = 0; i < container->childCount(); ++i) {
                GameObject* wave = container->child(i);
                if (wave->childCount() == 0) {
                    log::warning("showcase: wave {} holds no minion", i + 1);
                    continue;
                }
                // Entry i belongs to wave i + 1 and addNext is not used, so a wave skipped above
                // does not shift the later ones. count then marks the entry after the last wave
                // added, for the hiding loop below.
                AddUnit(wave->child(0), i, 0, i + 1, false);
                count = i + 1;
            }
        }
    }
    GameObject& list = gameObject();
    // Runs after the filling, since only then is count known. A list object with fewer than 30
    // children is not read past its end, and children beyond 30 are not touched.
    for (int i = count; i < kEntries && i < list.childCount(); ++i)
        list.child(i)->setActive(false);
    scrollToTop();
}

void UnitFillerScript::addNext(GameObject* unit, float upgrade, int tier, bool isUpgrade) {
    if (count >= kEntries) {
        log::warning("showcase: '{}' does not fit, the list holds {} entries", unit->name(),
                     kEntries);
        return;
    }
    AddUnit(unit, count, upgrade, tier, isUpgrade);
    count += 1;
}

// The checks all come before the first write, so a refused call leaves the entry exactly as it
// was, hidden or shown.
void UnitFillerScript::AddUnit(Ref<GameObject> unitRef, int number, float upgrade, int tier,
                               bool isUpgrade) {
    GameObject* unit = unitRef.get();
    GameObject& list = gameObject();
    if (!unit || number < 0 || number >= kEntries || number >= list.childCount()) {
        log::warning("showcase: no entry {} for unit '{}'", number, unit ? unit->name() : "");
        return;
    }
    const auto* stats = unit->getComponent<BaseBehaviour>();
    if (!stats) {
        log::warning("showcase: '{}' has no unit record", unit->name());
        return;
    }
    GameObject& entry = *list.child(number);
    // An entry hidden by an earlier, shorter list is filled again here, so it must show.
    entry.setActive(true);
    if (const auto* picture = unit->getComponent<Image>())
        setPicture(entry, "Image", picture->sprite);
    setText(entry, "Armortype", std::string(armorTypeName(stats->armortype)));
    setText(entry, "Attackspeed", fmt::format("{}", stats->attackSpeed));
    setText(entry, "Attacktype", std::string(damageTypeName(stats->damagetype)));
    setText(entry, "Damage", fmt::format("{}", stats->baseDamage));
    setText(entry, "Hitpoints", fmt::format("{}", stats->maxHitPoint));
    setText(entry, "Gold", fmt::format("{}", stats->price));
    setText(entry, "UnitName", unit->name());
    // Strictly above the limit: a range of 8 still gets the melee icon.
    setPicture(entry, "DMGImage", stats->attackRange > kShowcaseRangedAbove ? rangeImg : meleeImg);
    // A unit without an ability leaves both ability fields alone; they keep what they showed, such
    // as the "None" from ActivateAll.
    if (!stats->abilityName.empty()) {
        std::string kind = abilityPictureOf(*unit);
        // The template's own picture comes first, then the one abilityPictureOf gives for the
        // unit, then the placeholder.
        setPicture(entry, "AbilityImage",
                   !stats->abilityImage.empty() ? stats->abilityImage
                   : !kind.empty()              ? Picture{std::move(kind)}
                                                : noAbilityImage);
        setText(entry, "Ability", stats->abilityName);
    }
    std::string tierText;
    // The tag is tested first, so a unit tagged Minion shows no upgrade label. At tier 3, a base
    // unit reads "Tier 3" with an empty second line, and the first upgrade of its second upgrade
    // reads "Tier 3" over "Upgrade 2.1".
    if (unit->compareTag("Minion"))
        tierText = fmt::format("Level {}", tier);
    else if (isUpgrade)
        tierText = fmt::format("Tier {}\n", tier);
    else
        tierText = fmt::format("Tier {}\nUpgrade {}", tier, upgrade);
    setText(entry, "Tier", std::move(tierText));
}

// Resets only the ability fields; names, stats and count stay as they were.
void UnitFillerScript::ActivateAll() {
    GameObject& list = gameObject();
    for (int i = 0; i < kEntries && i < list.childCount(); ++i) {
        GameObject& entry = *list.child(i);
        setPicture(entry, "AbilityImage", noAbilityImage);
        setText(entry, "Ability", "None");
        entry.setActive(true);
    }
}

}  // namespace kw
