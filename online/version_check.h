// The number the back-end's version check compares: the game's version string as one integer.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

// "major.minor.patch" as major × 100000 + minor × 1000 + patch; a part that is missing or not a
// whole number counts as 0, and parts after the third are ignored ("1.4.2" gives 104002).
int64_t versionId(std::string_view version);

}  // namespace kw
