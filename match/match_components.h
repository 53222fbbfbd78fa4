// Registers the match components under the names content uses for them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

void registerMatchComponents(TypeRegistry& types);

}  // namespace kw
