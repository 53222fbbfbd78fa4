// The sound components, as content names them.
#include "platform/audio/audio_components.h"

#include "platform/audio/audio_source.h"

namespace kw {

void registerAudioComponents(TypeRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
}

}  // namespace kw
