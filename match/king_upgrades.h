// The king shop: upgrades and the king spell, paid in ore.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On "KingOverlay". Only the refresh entry points that the ledger calls are here; the shop's
// offers and their marks come with the shop itself.
class KingUpgrades : public Component {
public:
    static void describe(TypeBuilder<KingUpgrades>& t) {
        t.operation("UpdateCanAffordSpell", &KingUpgrades::UpdateCanAffordSpell)
            .operation("UpdateCanAffordUpgrade", &KingUpgrades::UpdateCanAffordUpgrade);
    }

    // Refresh the affordable marks of the spell and the upgrade buttons from the player's
    // ore. No buttons exist yet, so there is nothing to mark.
    void UpdateCanAffordSpell() {}
    void UpdateCanAffordUpgrade() {}
};

}  // namespace kw
