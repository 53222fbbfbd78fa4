// Clips the widgets below an object to its rectangle (the viewport of a scroll view).
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// Parts of the subtree outside this object's rectangle are neither drawn nor hit by pointer
// rays, so rows scrolled out of a list cannot be tapped through the widgets around it.
class ClipRect : public Component {
public:
    static void describe(TypeBuilder<ClipRect>&) {}
};

}  // namespace kw
