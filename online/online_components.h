// Registers the online components under the names content uses for them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

void registerOnlineComponents(TypeRegistry& types);

}  // namespace kw
