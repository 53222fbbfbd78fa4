// The game's sounds, generated at start-up: a looping tune and short effects (no audio files).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kw {

inline constexpr int kSynthRate = 44100;

// The names an AudioSource may play, in the order they are made.
inline constexpr std::string_view kClipNames[] = {"music", "menuMusic", "click",  "hit",
                                                  "coin",  "spawn",     "fanfare"};

// Interleaved stereo 16-bit samples at kSynthRate; empty for an unknown name. The same name
// always gives the same samples. Music clips loop seamlessly (whole bars, no tail).
std::vector<int16_t> synthesizeClip(std::string_view name);

}  // namespace kw
