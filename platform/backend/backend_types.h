// Plain records of the back-end's answers and pushed messages, as the game reads them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kw {

// Every answer carries its errors (empty on success) and its JSON text exactly as received,
// because parts of the game read answers by scanning that text.
struct BackendResponse {
    std::map<std::string, std::string> errors;  // field -> reason
    std::string errorsText;                     // the errors record as JSON, for logs
    std::string jsonText;
    std::string scriptDataText;  // custom events: the script data as JSON text, else ""
    bool hasErrors() const { return !errors.empty(); }
};

struct AuthenticationResponse : BackendResponse {
    std::string displayName;
    std::string userId;
    std::string authToken;  // resumes the session later without the password
};

struct RegistrationResponse : BackendResponse {
    std::string displayName;
    std::string userId;
};

struct AccountDetailsResponse : BackendResponse {
    std::string displayName;
    std::string userId;
    std::map<std::string, int64_t> currencies;
    std::map<std::string, int64_t> virtualGoods;
};

struct ChallengeResponse : BackendResponse {
    std::string challengeInstanceId;
};

struct LeaderboardEntry {
    std::optional<int64_t> rank;
    std::string userId;
    std::string userName;
    std::map<std::string, int64_t> values;  // score attributes by name
};

struct LeaderboardDataResponse : BackendResponse {
    std::vector<LeaderboardEntry> data;
};

struct MatchParticipant {
    std::string id;
    std::string displayName;
    int peerId = 0;
};

struct MatchFoundMessage {
    std::string matchId;
    std::string matchShortCode;
    std::string matchGroup;
    std::string host;
    int port = 0;
    std::string accessToken;
    std::vector<MatchParticipant> participants;
    std::string jsonText;
};

struct MatchNotFoundMessage {
    std::string matchShortCode;
    std::string jsonText;
};

struct ChallengeIssuedMessage {
    std::string challengeId;
    std::string challengerId;
    std::string challengerName;
    std::string message;
    std::string jsonText;
};

struct ChallengeStartedMessage {
    std::string challengeId;
    std::string message;
    std::string jsonText;
};

using EventValue = std::variant<int64_t, double, std::string>;
using EventAttributes = std::vector<std::pair<std::string, EventValue>>;

struct MatchmakingRequest {
    std::string matchShortCode;
    int64_t skill = 0;
    std::string matchGroup;  // empty: the public pool of that short code
    bool cancel = false;
};

struct ChallengeRequest {
    std::string challengeShortCode = "friendChallenge";
    std::vector<std::string> usersToChallenge;
    std::string message;
    int minPlayers = 2;
    int maxPlayers = 2;
    int expirySeconds = 120;    // the invitation
    int endSeconds = 3 * 3600;  // the challenge itself
};

}  // namespace kw
