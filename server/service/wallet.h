// Goods and diamonds: team purchases, and diamond credits backed by play the server has seen.
// Accepted single-player scores and recorded matches earn their end-of-match reward, once; a
// claim of the game is credited out of what was earned, at once or when its play arrives.
#pragma once

#include <string>

#include "server/db/storage.h"
#include "server/service/request.h"
#include "server/service/sessions.h"

namespace kw::server {

class Wallet {
public:
    Wallet(Storage& storage, Replies& replies, Sessions& sessions);

    void buyVirtualGood(Request& r);
    // The "diamondHandler" event.
    void claim(const Request& r, const std::string& user, const nlohmann::json& a);
    // Play the server saw is worth `amount` diamonds to the player.
    void earn(const std::string& user, int64_t amount);

private:
    Storage& storage_;
    Replies& replies_;
    Sessions& sessions_;
};

}  // namespace kw::server
