// The player's text size: three steps that scale every widget's text.
#pragma once

#include <array>

namespace kw {

// The settings key of the step: 0 normal, 1 large, 2 larger.
inline constexpr const char* kTextSizeKey = "TextSize";
inline constexpr std::array<float, 3> kTextScales{1.0f, 1.25f, 1.5f};

// The scale a stored step stands for; anything else (a hand-edited file) reads as normal.
inline float textScaleOf(int step) {
    return step >= 0 && step < static_cast<int>(kTextScales.size())
               ? kTextScales[static_cast<size_t>(step)]
               : 1.0f;
}

}  // namespace kw
