// The three difficulty values and the names and settings keys that belong to each.
#pragma once

#include <optional>
#include <string_view>

namespace kw {

// Difficulty travels as a float and is compared with exactly these values; anything else is not
// one of the three levels, and each caller decides what such a value means.
inline constexpr float kDifficultyNormal = 1.0f;
inline constexpr float kDifficultyHard = 1.2f;
inline constexpr float kDifficultyImpossible = 1.4f;

enum class DifficultyLevel { Normal, Hard, Impossible };

// The level whose value equals `difficulty` exactly, or none.
constexpr std::optional<DifficultyLevel> difficultyLevel(float difficulty) {
    if (difficulty == kDifficultyNormal)
        return DifficultyLevel::Normal;
    if (difficulty == kDifficultyHard)
        return DifficultyLevel::Hard;
    if (difficulty == kDifficultyImpossible)
        return DifficultyLevel::Impossible;
    return std::nullopt;
}

constexpr float difficultyValue(DifficultyLevel level) {
    switch (level) {
        case DifficultyLevel::Normal:
            return kDifficultyNormal;
        case DifficultyLevel::Hard:
            return kDifficultyHard;
        case DifficultyLevel::Impossible:
            return kDifficultyImpossible;
    }
    return kDifficultyNormal;
}

// "Normal", "Hard", "Impossible": shown to the player, and the settings keys of the single-player
// result waiting for upload.
constexpr std::string_view difficultyName(DifficultyLevel level) {
    switch (level) {
        case DifficultyLevel::Normal:
            return "Normal";
        case DifficultyLevel::Hard:
            return "Hard";
        case DifficultyLevel::Impossible:
            return "Impossible";
    }
    return "Normal";
}

// "normal", "hard", "impossible": the best-wave settings keys and the search names.
constexpr std::string_view difficultyBestWaveKey(DifficultyLevel level) {
    switch (level) {
        case DifficultyLevel::Normal:
            return "normal";
        case DifficultyLevel::Hard:
            return "hard";
        case DifficultyLevel::Impossible:
            return "impossible";
    }
    return "normal";
}

// "BestNormal", "BestHard", "BestImpossible": the best single-player result.
constexpr std::string_view difficultyBestKey(DifficultyLevel level) {
    switch (level) {
        case DifficultyLevel::Normal:
            return "BestNormal";
        case DifficultyLevel::Hard:
            return "BestHard";
        case DifficultyLevel::Impossible:
            return "BestImpossible";
    }
    return "BestNormal";
}

// "NormalTimer", "HardTimer", "ImpossibleTimer": the match time stored with a result.
constexpr std::string_view difficultyTimerKey(DifficultyLevel level) {
    switch (level) {
        case DifficultyLevel::Normal:
            return "NormalTimer";
        case DifficultyLevel::Hard:
            return "HardTimer";
        case DifficultyLevel::Impossible:
            return "ImpossibleTimer";
    }
    return "NormalTimer";
}

}  // namespace kw
