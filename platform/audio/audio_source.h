// A sound an object plays: a clip made by the audio system at start-up, switchable on and off.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component_type.h"

namespace kw {

// The source is heard while it is active and enabled and not muted, so a sound is switched off
// by muting it, disabling the component or deactivating its object. A looping source plays for
// as long as it is heard; a one-shot source plays once per Play (and once when it is enabled, with
// playOnAwake). Clips are named: "music", "menuMusic", "click", "hit", "coin", "spawn", "fanfare";
// an unknown name is silent and logged once by the audio system.
class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    static void describe(TypeBuilder<AudioSource>& t) {
        t.field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("loop", &AudioSource::loop)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .field("mute", &AudioSource::mute)
            .operation("Play", &AudioSource::Play)
            .operation("Stop", &AudioSource::Stop);
    }

    void Play() { ++playRequests_; }
    void Stop() { ++stopRequests_; }
    bool isHeard() const { return isActiveAndEnabled() && !mute; }

    // Counters the audio system compares with what it last saw.
    uint32_t playRequests() const { return playRequests_; }
    uint32_t stopRequests() const { return stopRequests_; }

    void onEnable() override {
        if (playOnAwake)
            Play();
    }

private:
    uint32_t playRequests_ = 0;
    uint32_t stopRequests_ = 0;
};

}  // namespace kw
