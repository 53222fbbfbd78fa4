// Registers the navigation component classes that content may name.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

void registerNavComponents(TypeRegistry& registry);

}  // namespace kw
