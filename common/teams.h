// Team (race) names, and the settings keys that record which teams the player has unlocked.
#pragma once

#include <array>
#include <string_view>

namespace kw {

inline constexpr std::string_view kTeamHuman = "Human";
inline constexpr std::string_view kTeamOrc = "Orc";
inline constexpr std::string_view kTeamNature = "Nature";
inline constexpr std::string_view kTeamUndead = "Undead";
inline constexpr std::string_view kTeamRandom = "Random";
inline constexpr std::string_view kTeamProphet = "Prophet";
// The current team before the player's first pick.
inline constexpr std::string_view kTeamNotYetChosen = "Not yet chosen";

inline constexpr std::array<std::string_view, 6> kTeams = {kTeamHuman,  kTeamOrc,    kTeamNature,
                                                           kTeamUndead, kTeamRandom, kTeamProphet};

constexpr bool isTeamName(std::string_view name) {
    for (std::string_view team : kTeams) {
        if (team == name)
            return true;
    }
    return false;
}

// The settings key holding 1 when `team` is unlocked ("OrcOwned" ...). Human is always playable
// and has no key; for it, and for any name that is not a team, this returns "".
constexpr std::string_view teamOwnedKey(std::string_view team) {
    if (team == kTeamOrc)
        return "OrcOwned";
    if (team == kTeamNature)
        return "NatureOwned";
    if (team == kTeamUndead)
        return "UndeadOwned";
    if (team == kTeamProphet)
        return "ProphetOwned";
    if (team == kTeamRandom)
        return "RandomOwned";
    return "";
}

}  // namespace kw
