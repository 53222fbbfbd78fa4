// JSON parsing and building for the back-end protocol (docs/protocol.md).
#include "platform/backend/backend_wire.h"

namespace kw::wire {

namespace {

// A missing key and a value of another type both come back as "", so a caller cannot tell them
// from an empty string. The type is checked first because get<std::string>() throws on anything
// else.
std::string str(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A whole number as the game keeps it. A float (some engines send every number as one) counts
// toward zero; one beyond the range of int64_t, or not finite, is no number at all, since
// converting it would be undefined.
std::optional<int64_t> whole(const Json& v) {
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (!v.is_number_float())
        return std::nullopt;
    const double d = v.get<double>();
    // Written as a negated range so that NaN, which fails every comparison, is turned away too.
    // Both bounds are exact powers of two and excluded; inside them 2.9 becomes 2 and -2.9 becomes
    // -2.
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<int64_t>(d);
}

// Zero stands for a missing or non-numeric value; where that difference matters, as for a
// leaderboard rank, whole() is used directly.
int64_t num(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() ? whole(*it).value_or(0) : 0;
}

// Entries that are not numbers are dropped, not stored as 0: {"gold": 5.7, "gems": "3"} gives only
// gold = 5.
std::map<std::string, int64_t> counts(const Json& j, const char* key) {
    std::map<std::string, int64_t> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_object())
        return out;
    for (auto& [k, v] : it->items()) {
        if (auto n = whole(v))
            out[k] = *n;
    }
    return out;
}

// Parses `raw` and fills the common part; `j` is left discarded for unreadable text, which is
// reported as an error so callers never mistake it for success.
BackendResponse base(const std::string& raw, Json& j) {
    BackendResponse r;
    r.jsonText = raw;
    // The false turns exceptions off, so bad text yields a discarded value that can be tested.
    j = Json::parse(raw, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        r.errors["response"] = "MALFORMED";
        r.errorsText = R"({"response":"MALFORMED"})";
        // With an empty object in place, the callers' lookups run as usual and leave their fields
        // empty.
        j = Json::object();
        return r;
    }
    if (auto e = j.find("error"); e != j.end() && e->is_object()) {
        r.errorsText = e->dump();
        for (auto& [k, v] : e->items())
            r.errors[k] = v.is_string() ? v.get<std::string>() : v.dump();
    }
    if (auto s = j.find("scriptData"); s != j.end())
        r.scriptDataText = s->dump();
    return r;
}

}  // namespace

BackendResponse response(const std::string& raw) {
    Json j;
    return base(raw, j);
}

AuthenticationResponse authentication(const std::string& raw) {
    Json j;
    // The braces fill the BackendResponse part of the record, and the same call sets j, so the
    // lookups have to follow it.
    AuthenticationResponse r{base(raw, j)};
    r.displayName = str(j, "displayName");
    r.userId = str(j, "userId");
    r.authToken = str(j, "authToken");
    return r;
}

RegistrationResponse registration(const std::string& raw) {
    Json j;
    RegistrationResponse r{base(raw, j)};
    r.displayName = str(j, "displayName");
    r.userId = str(j, "userId");
    return r;
}

AccountDetailsResponse accountDetails(const std::string& raw) {
    Json j;
    AccountDetailsResponse r{base(raw, j)};
    r.displayName = str(j, "displayName");
    r.userId = str(j, "userId");
    r.currencies = counts(j, "currencies");
    r.virtualGoods = counts(j, "virtualGoods");
    return r;
}

ChallengeResponse challenge(const std::string& raw) {
    Json j;
    ChallengeResponse r{base(raw, j)};
    r.challengeInstanceId = str(j, "challengeInstanceId");
    return r;
}

LeaderboardDataResponse leaderboardData(const std::string& raw) {
    Json j;
    LeaderboardDataResponse r{base(raw, j)};
    auto data = j.find("data");
    if (data == j.end() || !data->is_array())
        return r;
    for (const auto& e : *data) {
        if (!e.is_object())
            continue;
        LeaderboardEntry entry;
        // Stays without a value when the rank is missing or not a number, so it cannot be mistaken
        // for rank 0.
        if (auto rank = e.find("rank"); rank != e.end())
            entry.rank = whole(*rank);
        entry.userId = str(e, "userId");
        entry.userName = str(e, "userName");
        // Score names are not fixed, so every numeric member except the rank is taken as one:
        // {"rank": 1, "userId": "u7", "SCORE": 250} gives values {SCORE: 250}.
        for (auto& [k, v] : e.items()) {
            if (auto n = whole(v); k != "rank" && n)
                entry.values[k] = *n;
        }
        r.data.push_back(std::move(entry));
    }
    return r;
}

// Unlike an answer, unreadable text makes no error record here; it gives the same empty result as
// an unknown type or an object with no "push" member.
std::optional<Push> push(const std::string& raw) {
    Json j = Json::parse(raw, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    std::string type = str(j, "push");
    if (type == "matchFound") {
        MatchFoundMessage m;
        m.matchId = str(j, "matchId");
        m.matchShortCode = str(j, "matchShortCode");
        m.matchGroup = str(j, "matchGroup");
        m.host = str(j, "host");
        m.port = static_cast<int>(num(j, "port"));
        m.accessToken = str(j, "accessToken");
        if (auto p = j.find("participants"); p != j.end() && p->is_array()) {
            for (const auto& e : *p) {
                if (!e.is_object())
                    continue;
                // Filled by position, so the order must match the fields of MatchParticipant; the
                // message records returned below depend on their field order likewise.
                m.participants.push_back(
                    {str(e, "id"), str(e, "displayName"), static_cast<int>(num(e, "peerId"))});
            }
        }
        m.jsonText = raw;
        return m;
    }
    if (type == "matchNotFound")
        return MatchNotFoundMessage{str(j, "matchShortCode"), raw};
    if (type == "challengeIssued") {
        return ChallengeIssuedMessage{str(j, "challengeId"), str(j, "challengerId"),
                                      str(j, "challengerName"), str(j, "message"), raw};
    }
    if (type == "challengeStarted") {
        return ChallengeStartedMessage{str(j, "challengeId"), str(j, "message"), raw};
    }
    return std::nullopt;
}

Json eventRequest(const std::string& eventKey, const EventAttributes& attributes) {
    Json attrs = Json::object();
    for (const auto& [name, value] : attributes) {
        // The visit stores each value under its own type, so an int64_t stays a JSON integer. A
        // repeated name overwrites the earlier value. The name is copied in by n = name because
        // lambdas could not capture structured bindings before C++20.
        std::visit([&, n = name](const auto& v) { attrs[n] = v; }, value);
    }
    return Json{{"request", "event"}, {"eventKey", eventKey}, {"attributes", std::move(attrs)}};
}

Json matchmakingRequest(const MatchmakingRequest& request) {
    Json j{{"request", "matchmaking"}, {"matchShortCode", request.matchShortCode}};
    // A cancel carries an action in place of the skill, but still names the group, if any, that
    // the search was made in.
    if (request.cancel) {
        j["action"] = "cancel";
    } else {
        j["skill"] = request.skill;
    }
    if (!request.matchGroup.empty())
        j["matchGroup"] = request.matchGroup;
    return j;
}

Json challengeRequest(const ChallengeRequest& request) {
    return Json{{"request", "createChallenge"},
                {"challengeShortCode", request.challengeShortCode},
                {"usersToChallenge", request.usersToChallenge},
                {"message", request.message},
                {"minPlayers", request.minPlayers},
                {"maxPlayers", request.maxPlayers},
                {"expirySeconds", request.expirySeconds},
                {"endSeconds", request.endSeconds}};
}

// Has the shape base() reads, so a local failure takes the same path as a server's: "connection"
// and "LOST" give {"answer":"error","error":{"connection":"LOST"}}, which parses to
// errors["connection"] == "LOST".
std::string localError(const std::string& field, const std::string& reason) {
    return Json{{"answer", "error"}, {"error", Json{{field, reason}}}}.dump();
}

}  // namespace kw::wire
