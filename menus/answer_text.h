// Readers of the back-end's answer texts that the main menu scans by their fixed layouts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::answers {

// A "findPlayers" answer for a real player is never shorter than this.
inline constexpr size_t kShortestFoundPlayer = 110;

// The player's id in a "findPlayers" answer, or "" when the answer holds none.
std::string foundPlayerId(std::string_view jsonText);

// Names and ids of a "getPlayerFriends" script data text, in the answer's order.
void readFriends(std::string_view scriptData, std::vector<std::string>& names,
                 std::vector<std::string>& ids);

// The player's own score and rank texts of a leaderboard entries answer for one board.
struct PlayerLine {
    std::string score;
    std::string rank;
};
PlayerLine readPlayerLine(std::string_view jsonText, std::string_view scoreAttribute);

// The player's online rating of one board (e.g. "MULTI_NORMAL") in a leaderboard entries answer;
// none when the answer holds no whole number for it.
std::optional<long long> readRating(std::string_view jsonText, std::string_view attribute);

// Every comma-separated segment of `text`.
std::vector<std::string> splitAtCommas(std::string_view text);

}  // namespace kw::answers
