// A legionnaire's upgrade links: the units it can become, shown as its upgrade list.
#pragma once

#include <vector>

#include "platform/core/component_type.h"

namespace kw {

class UpgradesScript : public Component {
public:
    // The units this one can be upgraded to; each is optional.
    Ref<GameObject> Upgrade1;
    Ref<GameObject> Upgrade2;
    Ref<GameObject> Upgrade3;
    Ref<GameObject> Upgrade4;
    Ref<GameObject> Upgrade5;
    Ref<GameObject> Upgrade6;
    Ref<GameObject> EmptySlot;          // the plain "EmptySprite" card
    Ref<GameObject> Sell;               // the plain "Sell" card
    std::vector<Ref<GameObject>> list;  // the last list made

    static void describe(TypeBuilder<UpgradesScript>& t);

    // Six entries: Upgrade1 to Upgrade5 (EmptySlot where unset), then Upgrade6, else Sell,
    // else EmptySlot. Also kept in `list`.
    std::vector<Ref<GameObject>> makeList();
};

}  // namespace kw
