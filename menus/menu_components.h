// Registers the menu components under the names content uses for them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

void registerMenuComponents(TypeRegistry& types);

}  // namespace kw
