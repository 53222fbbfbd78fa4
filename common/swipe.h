// The swipe recognised in the current frame.
#pragma once

namespace kw {

enum class Swipe { None = 0, Up, Down, Left, Right };

}  // namespace kw
