// The sound components, as content names them.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// Registers AudioSource. Headless programs load scenes that hold sounds, so this lives apart from
// the mixer: it needs neither SDL nor a sound device.
void registerAudioComponents(TypeRegistry& registry);

}  // namespace kw
