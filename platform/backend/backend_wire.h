// Conversion between the back-end's JSON wire format and the plain records of backend_types.h.
// Shared by the network client and the fake, so both hand the game identical records.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "platform/backend/backend_types.h"

namespace kw::wire {

// Key order of answers is part of the format (the game scans their text), so JSON is kept in
// the order it arrived.
using Json = nlohmann::ordered_json;

BackendResponse response(const std::string& raw);
AuthenticationResponse authentication(const std::string& raw);
RegistrationResponse registration(const std::string& raw);
AccountDetailsResponse accountDetails(const std::string& raw);
ChallengeResponse challenge(const std::string& raw);
LeaderboardDataResponse leaderboardData(const std::string& raw);

using Push = std::variant<MatchFoundMessage, MatchNotFoundMessage, ChallengeIssuedMessage,
                          ChallengeStartedMessage>;
// Nothing for text that is not a pushed message this client knows.
std::optional<Push> push(const std::string& raw);

Json eventRequest(const std::string& eventKey, const EventAttributes& attributes);
Json matchmakingRequest(const MatchmakingRequest& request);
Json challengeRequest(const ChallengeRequest& request);

// An answer made on this side, e.g. when there is no connection to send the request on.
std::string localError(const std::string& field, const std::string& reason);

}  // namespace kw::wire
