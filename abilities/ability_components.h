// Registers the ability components under the names content uses for them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

void registerAbilityComponents(TypeRegistry& types);

}  // namespace kw
