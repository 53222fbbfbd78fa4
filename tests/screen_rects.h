// Rectangle checks the layout tests share: overlap, containment and a readable form.
#pragma once

#include <fmt/format.h>

#include <string>

#include "platform/ui/widget_rect.h"

namespace kw::test {

// Edges that only touch do not overlap.
inline bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

inline bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

inline std::string describe(const ScreenRect& r) {
    return fmt::format("({}, {})-({}, {})", r.min.x, r.min.y, r.max.x, r.max.y);
}

}  // namespace kw::test
