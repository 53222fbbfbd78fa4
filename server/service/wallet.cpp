// Purchases and the diamond ledger; see docs/protocol.md, Store and Diamonds.
#include "server/service/wallet.h"

#include "server/game_rules.h"

namespace kw::server {

Wallet::Wallet(Storage& storage, Replies& replies, Sessions& sessions)
    : storage_(storage), replies_(replies), sessions_(sessions) {}

void Wallet::buyVirtualGood(Request& r) {
    auto* c = sessions_.authed(r);
    if (!c)
        return;
    auto good = fields::string(r.body, "shortCode");
    auto quantity = fields::integer(r.body, "quantity");
    auto currency = fields::string(r.body, "currencyShortCode");
    if (!good)
        return replies_.fail(r, err("shortCode", good.reason()));
    auto price = rules::goodPrice(*good);
    if (!price)
        return replies_.fail(r, err("shortCode", "UNKNOWN"));
    // A team is owned or not: the game counts an account holding two as not owning it.
    if (!quantity || *quantity != 1)
        return replies_.fail(r, err("quantity", quantity.reason()));
    if (!currency || *currency != "diamonds")
        return replies_.fail(r, err("currencyShortCode", currency.reason()));
    switch (storage_.purchase(c->userId, *good, *price)) {
        case PurchaseResult::InsufficientFunds:
            return replies_.fail(r, err("currency", "INSUFFICIENT_FUNDS"));
        case PurchaseResult::AlreadyOwned:
            return replies_.fail(r, err("shortCode", "ALREADY_OWNED"));
        case PurchaseResult::Ok:
            break;
    }
    auto account = storage_.accountById(c->userId);
    replies_.answer(
        r, Json{{"boughtItems", Json::array({Json{{"shortCode", *good}, {"quantity", 1}}})},
                {"currencies", Json{{"diamonds", account ? account->diamonds : 0}}}});
}

void Wallet::claim(const Request& r, const std::string& user, const nlohmann::json& a) {
    auto amount = fields::integer(a, "amount");
    if (!amount || *amount < 0)
        return replies_.fail(r, err("amount", amount.reason()));
    auto account = storage_.accountById(user);
    if (!account)
        return replies_.fail(r, err("authentication", "NOTAUTHORIZED"));
    int64_t balance = account->diamonds;
    if (*amount > 0) {
        // The game claims at the end of a match and uploads its score later, so a claim may
        // wait for its play; but no claim may stand that the time not yet accounted for could
        // not back. A refused amount stays in the game's buffer and is offered again later.
        double unseen = static_cast<double>(sessions_.unusedPlayMs(*account)) / 1000.0;
        int64_t backable = account->diamondsEarned + rules::maxDiamondsWithin(unseen);
        if (*amount > backable - account->diamondsClaimed)
            return replies_.fail(r, err("amount", "NOT_EARNED"));
        balance = storage_.settleDiamonds(user, 0, *amount).diamonds;
    }
    replies_.eventAnswer(r, "diamondHandler", Json{{"diamonds", balance}});
}

void Wallet::earn(const std::string& user, int64_t amount) {
    if (amount > 0)
        storage_.settleDiamonds(user, amount, 0);
}

}  // namespace kw::server
