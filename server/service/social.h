// Friends and challenges: friend requests and lists, who is online, finding players, and the
// challenges between two friends, which live in memory and are bounded per player.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "server/db/storage.h"
#include "server/server_config.h"
#include "server/service/request.h"
#include "server/service/sessions.h"

namespace kw::server {

class Social {
public:
    using Clock = std::function<int64_t()>;

    Social(const ServerConfig& config, Storage& storage, Replies& replies, Sessions& sessions,
           Clock clock);

    // Custom events: getPlayerFriends, onlineStatus, findPlayers, friendRequest,
    // acceptFriendRequest, removeFriend, getFriendRequests, leaveChallenge, endChallenge.
    void friendsList(const Request& r, const std::string& user);
    void onlineStatus(const Request& r, const std::string& user, const nlohmann::json& a);
    void findPlayers(const Request& r, const nlohmann::json& a);
    void askOrAccept(const Request& r, const std::string& key, const std::string& user,
                     const nlohmann::json& a);
    void removeFriend(const Request& r, const std::string& user, const nlohmann::json& a);
    void friendRequests(const Request& r, const std::string& user);
    void leaveChallenge(const Request& r, const std::string& key, const std::string& user,
                        const nlohmann::json& a);

    void createChallenge(Request& r);
    void acceptChallenge(Request& r);
    void declineChallenge(Request& r);

    // Invitations still open for the player, pushed to a connection that just logged in.
    void deliverInvitations(uint64_t connection, const std::string& userId);
    // The board a match of this private group counts for, when the group is a started
    // challenge of `userId`'s.
    std::optional<std::string> groupBoard(const std::string& group, const std::string& userId);

private:
    enum class State { Issued, Started, Declined, Ended };
    struct Challenge {
        std::string id;
        std::string challengerId;
        std::string challengerName;
        std::string challengedId;
        std::string message;
        int64_t expiresMs = 0;
        int64_t endsMs = 0;
        State state = State::Issued;
        bool challengerEnded = false;
        bool challengedEnded = false;
    };

    // Drops what can no longer be used: invitations past their time, challenges past their end
    // and challenges both players ended.
    void expire();
    Json issued(const Challenge& ch) const;
    // The invitation to the request's logged-in player that its challengeInstanceId names, while
    // it can still be answered; otherwise the request is answered with why not (NOTAUTHORIZED,
    // REQUIRED, EXPIRED, UNKNOWN or NOT_OPEN) and the result is null.
    Challenge* openInvitation(const Request& r);

    const ServerConfig& config_;
    Storage& storage_;
    Replies& replies_;
    Sessions& sessions_;
    Clock clock_;
    std::map<std::string, Challenge> challenges_;
};

}  // namespace kw::server
