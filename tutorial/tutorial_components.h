// Registers the tutorial's components under the names content uses for them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

void registerTutorialComponents(TypeRegistry& types);

}  // namespace kw
