// The start scene's team store: the account's diamond balance and the team purchases.
#include "menus/store_manager.h"

#include <fmt/format.h>

#include "menus/store_teams.h"
#include "menus/ui.h"
#include "online/network_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/text.h"

namespace kw {

namespace {

// The first text widget at or below `object`, depth first.
Text* firstText(GameObject& object) {
    // The object itself is tested before its children, so a text on the object wins over one
    // nested inside it; the result is null when the whole subtree holds none.
    if (Text* t = object.getComponent<Text>())
        return t;
    for (int i = 0; i < object.childCount(); ++i)
        if (Text* t = firstText(*object.child(i)))
            return t;
    return nullptr;
}

}  // namespace

void StoreManager::describe(TypeBuilder<StoreManager>& t) {
    t.field("diamond", &StoreManager::diamond)
        .field("updates", &StoreManager::updates)
        .operation("UpdateDiamond", &StoreManager::UpdateDiamond)
        .operation("BuyOrcTeam", &StoreManager::BuyOrcTeam)
        .operation("BuyNatureTeam", &StoreManager::BuyNatureTeam)
        .operation("BuyUndeadTeam", &StoreManager::BuyUndeadTeam)
        .operation("BuyProphetTeam", &StoreManager::BuyProphetTeam)
        .operation("BuyRandomTeam", &StoreManager::BuyRandomTeam);
}

void StoreManager::awake() {
    // `updates` is set only if the menu object is found when this component wakes. Without it the
    // store still fetches the balance and buys, but shows no messages and redraws no team entries.
    if (GameObject* menu = engine().find("StartGameMenu"))
        updates = menu->getComponent<UI>();
    UpdateDiamond();
}

// Looked up afresh on each call, since the store keeps no client of its own. Null when the manager
// object, its script or its client is absent, so both callers test the result first.
BackendClient* StoreManager::backend() const {
    GameObject* manager = engine().find("NetworkManager");
    NetworkScript* network = manager ? manager->getComponent<NetworkScript>() : nullptr;
    return network ? network->backend : nullptr;
}

void StoreManager::UpdateDiamond() {
    BackendClient* b = backend();
    if (!b)
        return;
    // The answer may come after the store is gone, so the callback holds a Ref and tests it before
    // touching anything.
    Ref<StoreManager> self(this);
    b->accountDetails([self](const AccountDetailsResponse& answer) {
        StoreManager* store = self.get();
        if (!store)
            return;
        // A failed answer leaves the last known balance and its text as they were.
        if (answer.hasErrors()) {
            log::warning("error");
            return;
        }
        // An account with no diamonds entry is shown as 0.
        auto it = answer.currencies.find("diamonds");
        store->diamond = it == answer.currencies.end() ? 0 : static_cast<int>(it->second);
        if (GameObject* box = store->gameObject().findChild("CurrencyBox"))
            if (Text* shown = firstText(*box))
                shown->text = fmt::format("{}", store->diamond);
        if (UI* ui = store->updates.get())
            ui->UpdateOwnedTeamsStore(store->diamond);
    });
}

// `team` indexes store::kTeams unchecked, so it must be 0 to 4; the Buy methods pass fixed rows in
// the table's order. BuyUndeadTeam passes 2, which asks for one "undead" and, if the answer has no
// errors, sets UndeadOwned to 1.
void StoreManager::buy(int team) {
    const store::Team& row = store::kTeams[team];
    // The store window is refused offline; its buttons are too, should one be pressed anyway.
    UI* ui = updates.get();
    if (ui && ui->Offline()) {
        ui->MessageWindow("Not available offline");
        return;
    }
    BackendClient* b = backend();
    if (!b || !b->available()) {
        if (ui)
            ui->MessageWindow("No internet connection found");
        return;
    }
    Ref<StoreManager> self(this);
    // Points at a literal of the constant table, so it stays valid however late the answer comes.
    const char* key = row.key;
    b->buyVirtualGood(row.good, 1, "diamonds", [self, key](const BackendResponse& answer) {
        StoreManager* store = self.get();
        if (!store)
            return;
        if (answer.hasErrors()) {
            log::warning("{}", answer.errorsText);
            return;
        }
        // Marked owned at once; the balance's answer comes later and then redraws the entry.
        store->UpdateDiamond();
        store->engine().settings().setInt(key, 1);
    });
}

void StoreManager::BuyOrcTeam() {
    buy(0);
}
void StoreManager::BuyNatureTeam() {
    buy(1);
}
void StoreManager::BuyUndeadTeam() {
    buy(2);
}
void StoreManager::BuyProphetTeam() {
    buy(3);
}
void StoreManager::BuyRandomTeam() {
    buy(4);
}

}  // namespace kw
