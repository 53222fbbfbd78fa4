// Registers the widget components under the names content uses for them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// WidgetRect, Canvas, WidgetGroup, ClipRect, Text, Image, Button, TextField, ScrollView and
// WorldText. Calling it again adds nothing.
void registerUiComponents(TypeRegistry& registry);

}  // namespace kw
