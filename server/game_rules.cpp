// Formulas and tables of the rules the server checks.
#include "server/game_rules.h"

#include <array>
#include <cmath>
#include <utility>

namespace kw::server::rules {

// Relates game time, waves and diamonds through stateless functions, and maps match codes,
// challenge messages and boards to one another. gameTimeChecksOut compares a time with the
// closed-form least time; furthestWaveWithin inverts that formula, and maxDiamondsWithin feeds the
// resulting wave to baseDiamonds. endOfMatchDiamonds starts from the same base and scales it by
// the board's suffix.
double minimumSecondsToReach(int64_t level) {
    if (level <= 0)
        return 0;
    auto n = static_cast<double>(level);
    // Level 3 gives 30 + 5.25 = 35.25, the same as adding 10 + 11.75 + 13.5.
    return 10.0 * n + 1.75 * n * (n - 1) / 2.0;
}

bool gameTimeChecksOut(double seconds, int64_t level) {
    return minimumSecondsToReach(level) < seconds;
}

int64_t baseDiamonds(int64_t wave) {
    if (wave < 5)
        return 0;
    // Wave 5 gives n = 0 and 1 diamond; wave 10 gives n = 5 and 5.225, floored to 5.
    auto n = static_cast<float>(wave - 5);
    float b = 0.005f * n * n * n - 0.048f * n * n + 0.96f * n + 1.0f;
    return static_cast<int64_t>(std::floor(b));
}

int64_t furthestWaveWithin(double seconds) {
    // Written as a negation so that a NaN time also gives 0.
    if (!(seconds > 0))
        return 0;
    // Invert the quadratic for a first guess, then settle on the exact furthest wave.
    auto wave = static_cast<int64_t>((-9.125 + std::sqrt(9.125 * 9.125 + 3.5 * seconds)) / 1.75);
    if (wave < 0)
        wave = 0;
    // At exactly 35.25 seconds the guess is 3, but the comparison is strict, so this steps down to
    // 2.
    while (wave > 0 && !gameTimeChecksOut(seconds, wave))
        --wave;
    while (gameTimeChecksOut(seconds, wave + 1))
        ++wave;
    return wave;
}

int64_t maxDiamondsWithin(double seconds) {
    return baseDiamonds(furthestWaveWithin(seconds)) * 3;
}

int64_t endOfMatchDiamonds(int64_t wave, std::string_view board) {
    float multiplier = 1.0f;
    if (board.ends_with("_IMPOSSIBLE"))
        multiplier = 3.0f;
    else if (board.ends_with("_HARD"))
        multiplier = 1.5f;
    // The base is already floored before scaling: wave 10 on a hard board gives 5 times 1.5 = 7.5,
    // cut to 7.
    return static_cast<int64_t>(static_cast<float>(baseDiamonds(wave)) * multiplier);
}

std::optional<int64_t> goodPrice(std::string_view good) {
    static constexpr std::array<std::pair<std::string_view, int64_t>, 5> kPrices = {{
        {"orc", 1000},
        {"nature", 2000},
        {"undead", 3000},
        {"prophet", 5000},
        {"randomteam", 5000},
    }};
    for (const auto& [name, price] : kPrices) {
        if (name == good)
            return price;
    }
    return std::nullopt;
}

std::optional<int64_t> skillOfMatchCode(std::string_view code) {
    if (code == "normalmatch")
        return 1;
    if (code == "hardmatch")
        return 2;
    if (code == "impossiblematch")
        return 3;
    return std::nullopt;
}

std::string boardOfMatchCode(std::string_view code) {
    if (code == "normalmatch")
        return "HS_MULTI_NORMAL";
    if (code == "hardmatch")
        return "HS_MULTI_HARD";
    // Unknown codes end here too, whereas skillOfMatchCode returns nothing for them.
    return "HS_MULTI_IMPOSSIBLE";
}

std::string boardOfChallengeMessage(std::string_view message) {
    if (message == "1")
        return "HS_MULTI_NORMAL";
    if (message == "1.2")
        return "HS_MULTI_HARD";
    return "HS_MULTI_IMPOSSIBLE";
}

bool isSingleBoard(std::string_view board) {
    return board == "SINGLE_NORMAL" || board == "SINGLE_HARD" || board == "SINGLE_IMPOSSIBLE";
}

bool isMultiBoard(std::string_view board) {
    return board == "HS_MULTI_NORMAL" || board == "HS_MULTI_HARD" || board == "HS_MULTI_IMPOSSIBLE";
}

std::string scoreAttribute(std::string_view board) {
    // The exact match guarantees the "HS_" prefix that substr(3) cuts off.
    if (isMultiBoard(board))
        return std::string(board.substr(3));
    return std::string(board);
}

}  // namespace kw::server::rules
