// The texts of the lane-state packet: how a number is written, and how the opponent's texts are
// read back before they reach the screen or the match flow.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kw::lane {

// Keys of the lane-state packet.
inline constexpr int kTeam = 1;
inline constexpr int kMinionsAlive = 2;
inline constexpr int kNetworth = 3;
inline constexpr int kWorkers = 4;  // workers "/" ore income
inline constexpr int kGoldIncome = 5;
inline constexpr int kKingHealth = 6;  // hit points "/" maximum
inline constexpr int kKingDamage = 7;  // base " + " bonus
inline constexpr int kKingRegen = 8;   // regeneration "/Second"
inline constexpr int kMercenaries = 9;
inline constexpr int kOreCollected = 10;
inline constexpr int kKills = 11;
inline constexpr int kLeaks = 12;
inline constexpr int kAlive = 13;  // "Alive" or "Dead"

// Shown figures never exceed this, whatever the opponent claims.
inline constexpr double kLargestShown = 999999999;

// Decimal, with no fraction when the value is whole ("2000", "1.5").
std::string number(float value);

// The opponent's texts, each read as its key's shape allows and written again in the same
// shape; nothing when the text does not have that shape (a team that does not exist, a count
// that is negative, not a number or out of range, text around the numbers). The panel keeps its
// last good value for such a packet, so a bad packet changes nothing on screen.
std::optional<std::string> team(std::string_view text);
// A whole number from 0 to kLargestShown.
std::optional<std::string> count(std::string_view text);
// "a/b" of two counts.
std::optional<std::string> countPair(std::string_view text);
// "a/b": the King's health, whose first part may be below 0 once the King has fallen.
std::optional<std::string> health(std::string_view text);
// "a + b" of two numbers with at most three decimals.
std::optional<std::string> damage(std::string_view text);
// "x/Second".
std::optional<std::string> regeneration(std::string_view text);

}  // namespace kw::lane
