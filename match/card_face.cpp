// Colours and labels a build-overlay card by its unit's team and tier.
#include "match/card_face.h"

#include <array>
#include <string_view>

#include "match/change_team.h"
#include "match/upgrades_script.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_group.h"

namespace kw {

namespace {

// A unit, its upgrades, and theirs: every chain of the roster.
constexpr int kUpgradeDepth = 3;
constexpr int kSpecialTeam = 4;  // the holder of the special units among ChangeTeam's
// Indexed by tier from 0, so tier 2 reads "III". The array's length is also the upper limit for a
// ranked card: a tier of 8 or more gets neither numeral nor badge.
const char* const kNumerals[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII"};

// `depth` is the number of upgrade steps still allowed: 1 compares only the direct upgrades, 2
// also theirs. Empty slots are skipped, and the limit ends the recursion even if upgrades refer
// back to each other.
bool growsInto(const GameObject& from, std::string_view name, int depth) {
    const UpgradesScript* upgrades = from.getComponent<UpgradesScript>();
    if (!upgrades || depth <= 0)
        return false;
    for (const Ref<GameObject>* next :
         {&upgrades->Upgrade1, &upgrades->Upgrade2, &upgrades->Upgrade3, &upgrades->Upgrade4,
          &upgrades->Upgrade5, &upgrades->Upgrade6}) {
        const GameObject* u = next->get();
        if (u && (u->name() == name || growsInto(*u, name, depth - 1)))
            return true;
    }
    return false;
}

// Accepts -1 as well as an index past the end, so an unplaced unit or a colour list that is too
// short yields the fallback.
glm::vec4 colourAt(const std::vector<glm::vec4>& colours, int i, glm::vec4 fallback) {
    return i >= 0 && i < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(i)]
                                                          : fallback;
}

}  // namespace

void CardFace::describe(TypeBuilder<CardFace>& t) {
    t.field("teamColors", &CardFace::teamColors)
        .field("tierColors", &CardFace::tierColors)
        .field("teamLetters", &CardFace::teamLetters)
        .field("plainColor", &CardFace::plainColor)
        .field("frame", &CardFace::frame)
        .field("badge", &CardFace::badge)
        .field("tierText", &CardFace::tierText)
        .field("nameText", &CardFace::nameText)
        .field("teamText", &CardFace::teamText);
}

// The flag records the attempt, not its success: teams_ may still be null afterwards, and placeOf
// then searches again.
void CardFace::lookUp() {
    lookedUp_ = true;
    teams_ = componentOf<ChangeTeam>(engine().find("TeamChanger"));
    group_ = gameObject().getComponent<WidgetGroup>();
    plate_ = gameObject().getComponent<Image>();
}

// Compares the listed units of every holder first, then allows one more upgrade step per pass, so
// the shortest chain wins and a listed unit is not taken for an upgrade. A unit two steps above
// the third orc gives {1, 2, true} if no shorter chain leads to it; at equal depth the earlier
// holder wins.
CardFace::Place CardFace::placeOf(const GameObject& entry) {
    if (!lookedUp_ || !teams_)
        lookUp();
    Place place;
    const ChangeTeam* teams = teams_.get();
    if (!teams)
        return place;
    // The index here becomes Place::team, so this order has to match teamColors and teamLetters,
    // and specOps has to stay at kSpecialTeam. A null holder is skipped below.
    const std::array<const GameObject*, 6> holders = {
        teams->HumanTeam.get(),  teams->OrcTeam.get(), teams->natureTeam.get(),
        teams->undeadTeam.get(), teams->specOps.get(), teams->randomTeam.get()};
    for (int depth = 0; depth <= kUpgradeDepth; ++depth)
        for (size_t h = 0; h < holders.size(); ++h) {
            const GameObject* holder = holders[h];
            for (int i = 0; holder && i < holder->childCount(); ++i) {
                const GameObject& unit = *holder->child(i);
                const bool found =
                    depth == 0 ? unit.name() == entry.name() : growsInto(unit, entry.name(), depth);
                if (found)
                    return {static_cast<int>(h), i, depth > 0};
            }
        }
    return place;
}

void CardFace::Show(const GameObject* entry, int position, bool visible) {
    if (!lookedUp_)
        lookUp();
    // Done before the return for an unchanged entry, since a card can be hidden or shown again
    // while its entry stays the same.
    if (WidgetGroup* group = group_.get())
        group->alpha = visible && entry ? 1.0f : 0.0f;
    if (!entry || !visible)
        return;
    // Prices change the face's visibility often, its entry seldom: the colours and texts of the
    // entry shown last stay as they are.
    if (entry->name() == shownName_ && position == shownPosition_)
        return;
    Place place = placeOf(*entry);
    // Without the team lists yet the face is plain; it is worked out again next time.
    if (teams_) {
        shownName_ = entry->name();
        shownPosition_ = position;
    }
    // The special units stand in the Prophet mix at the card's own tier.
    if (place.team == kSpecialTeam && !place.upgrade)
        place.tier = position;
    // Tier 2 reached through an upgrade shows "III+" in the colour of tierColors[2]; tier -1 gives
    // a plain frame, a fully transparent badge and an empty label.
    const bool ranked = place.tier >= 0 && place.tier < static_cast<int>(std::size(kNumerals));
    const glm::vec4 tierColour = colourAt(tierColors, place.tier, plainColor);
    if (Image* plate = plate_.get())
        plate->color = colourAt(teamColors, place.team, plainColor);
    if (Image* f = frame.get())
        f->color = ranked ? tierColour : plainColor;
    if (Image* b = badge.get())
        b->color = ranked ? tierColour : glm::vec4(0.0f);
    if (Text* t = tierText.get()) {
        t->text = ranked ? kNumerals[place.tier] : "";
        if (ranked && place.upgrade)
            t->text += "+";
    }
    if (Text* n = nameText.get())
        n->text = entry->name();
    if (Text* m = teamText.get())
        m->text = place.team >= 0 && place.team < static_cast<int>(teamLetters.size())
                      ? teamLetters[static_cast<size_t>(place.team)]
                      : std::string();
}

}  // namespace kw
