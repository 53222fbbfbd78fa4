// Registers the components the renderer and the audio system read (no window needed for them).
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// MeshShape, Light, AudioSource and WorldBillboard. Calling it again adds nothing.
void registerRenderComponents(TypeRegistry& registry);

}  // namespace kw
