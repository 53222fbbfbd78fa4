// The start scene's team store: the account's diamond balance and the team purchases.
#pragma once

#include <cstdint>

#include "platform/core/component_type.h"

namespace kw {

class BackendClient;
class UI;

// On the store window. Purchases are paid by the back-end from the account's diamonds; the device
// only mirrors what the account then owns, so a refused purchase changes nothing here.
class StoreManager : public Component {
public:
    int diamond = 0;
    Ref<UI> updates;

    static void describe(TypeBuilder<StoreManager>& t);

    void awake() override;

    void UpdateDiamond();
    void BuyOrcTeam();
    void BuyNatureTeam();
    void BuyUndeadTeam();
    void BuyProphetTeam();
    void BuyRandomTeam();

private:
    BackendClient* backend() const;
    // The team of that row of the store's team table.
    void buy(int team);
};

}  // namespace kw
