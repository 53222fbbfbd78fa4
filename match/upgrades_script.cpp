// The upgrade list a placed legionnaire offers in the build overlay.
#include "match/upgrades_script.h"

namespace kw {

// Builds the six upgrade cards of a unit from its optional links. Positions are fixed, so an index
// taken from a card's holder leads to the same link.
void UpgradesScript::describe(TypeBuilder<UpgradesScript>& t) {
    t.field("Upgrade1", &UpgradesScript::Upgrade1)
        .field("Upgrade2", &UpgradesScript::Upgrade2)
        .field("Upgrade3", &UpgradesScript::Upgrade3)
        .field("Upgrade4", &UpgradesScript::Upgrade4)
        .field("Upgrade5", &UpgradesScript::Upgrade5)
        .field("Upgrade6", &UpgradesScript::Upgrade6)
        .field("EmptySlot", &UpgradesScript::EmptySlot)
        .field("Sell", &UpgradesScript::Sell)
        .field("list", &UpgradesScript::list)
        .operation("makeList", &UpgradesScript::makeList);
}

std::vector<Ref<GameObject>> UpgradesScript::makeList() {
    auto orEmpty = [this](const Ref<GameObject>& card) { return card ? card : EmptySlot; };
    // EmptySlot fills the gaps: with only Upgrade1 and Upgrade3 set, Upgrade3 still sits at index
    // 2 instead of moving up.
    list = {orEmpty(Upgrade1), orEmpty(Upgrade2), orEmpty(Upgrade3), orEmpty(Upgrade4),
            orEmpty(Upgrade5)};
    list.push_back(Upgrade6 ? Upgrade6 : orEmpty(Sell));
    return list;
}

}  // namespace kw
