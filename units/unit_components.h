// Registers the unit components under the names content uses for them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

void registerUnitComponents(TypeRegistry& types);

}  // namespace kw
