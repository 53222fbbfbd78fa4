// Scores and boards: the single-player bests, checked against the game's time rule and against
// the logged-in time the server saw, and the two leaderboard answers.
#pragma once

#include <functional>
#include <string>

#include "server/db/storage.h"
#include "server/service/request.h"
#include "server/service/sessions.h"
#include "server/service/wallet.h"

namespace kw::server {

class Scores {
public:
    Scores(Storage& storage, Replies& replies, Sessions& sessions, Wallet& wallet,
           std::function<int64_t()> clock);

    void leaderboardData(Request& r);
    void leaderboardEntries(Request& r);
    // The SINGLE_NORMAL, SINGLE_HARD and SINGLE_IMPOSSIBLE events.
    void singlePlayerBest(const Request& r, const std::string& key, const std::string& user,
                          const nlohmann::json& a);

private:
    Storage& storage_;
    Replies& replies_;
    Sessions& sessions_;
    Wallet& wallet_;
    std::function<int64_t()> clock_;
};

}  // namespace kw::server
