// The game's own rules that the server enforces because a client's word could be abused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw::server::rules {

// The longest account name, in bytes.
inline constexpr std::size_t kMaxNameLength = 24;

// Least game time, in seconds, in which wave `level` can be reached: the sum over
// i = 0 .. level-1 of (10 + 1.75 i).
double minimumSecondsToReach(int64_t level);
// A single-player best is believable only when it took strictly longer than that least time.
bool gameTimeChecksOut(double seconds, int64_t level);

// Diamonds before the difficulty multiplier for dying in `wave`, computed in single precision
// exactly as the game does.
int64_t baseDiamonds(int64_t wave);
// The furthest wave whose least time is below `seconds` (0 when none).
int64_t furthestWaveWithin(double seconds);
// The most diamonds any play could have earned in `seconds` of game time: one match on the
// hardest difficulty (multiplier 3) reaching the furthest reachable wave. The reward grows
// faster than the time a wave takes, so one long match beats any split into shorter ones.
int64_t maxDiamondsWithin(double seconds);
// The end-of-match reward of dying in `wave` on the difficulty of `board` (a single-player or an
// online board): the base reward times 1, 1.5 or 3, rounded down in single precision as the
// game does.
int64_t endOfMatchDiamonds(int64_t wave, std::string_view board);

// The price in diamonds of a virtual good, or nothing for an unknown good.
std::optional<int64_t> goodPrice(std::string_view good);

// "normalmatch" -> 1 and so on; nothing for an unknown short code.
std::optional<int64_t> skillOfMatchCode(std::string_view code);
// The rating board a match of that short code counts for.
std::string boardOfMatchCode(std::string_view code);
// Challenge matches are all "hardmatch"; the challenge's message text names the difficulty.
std::string boardOfChallengeMessage(std::string_view message);

// The single-player board whose key is `eventKey`, or the online board; nothing otherwise.
bool isSingleBoard(std::string_view board);
bool isMultiBoard(std::string_view board);
// The attribute holding the score on a board: the board itself for single-player boards,
// "MULTI_x" for "HS_MULTI_x".
std::string scoreAttribute(std::string_view board);

}  // namespace kw::server::rules
