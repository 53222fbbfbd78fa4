// The voice rules of every sound system.
#include "platform/audio/audio_voices.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

bool AudioVoices::known(const std::string& clip, const VoiceOutput& out) {
    if (out.hasClip(clip))
        return true;
    if (std::find(warned_.begin(), warned_.end(), clip) == warned_.end()) {
        warned_.push_back(clip);
        log::warning("audio: no clip named {}", clip);
    }
    return false;
}

void AudioVoices::update(Engine& engine, VoiceOutput& out) {
    sources_.clear();
    for (GameObject* root : engine.liveRoots())
        root->getComponentsInChildren<AudioSource>(sources_, true);
    // Sounds that have ended let go of their handles before anything starts, so that a handle
    // the output gives out again is never taken for the old sound (and stopped with it).
    for (auto& [id, v] : voices_) {
        v.seen = false;
        if (v.handle >= 0 && !out.playing(v.handle))
            v.handle = -1;
    }
    const bool ready = out.ready();
    for (AudioSource* s : sources_) {
        const uint64_t key = (static_cast<uint64_t>(s->id().index) << 32) | s->id().generation;
        auto [it, fresh] = voices_.try_emplace(key);
        Voice& v = it->second;
        v.seen = true;
        if (fresh)
            v.stops = s->stopRequests();
        const bool heard = s->isHeard();
        bool playing = v.handle >= 0;
        if (s->stopRequests() != v.stops) {
            v.stops = s->stopRequests();
            v.plays = s->playRequests();  // a stop cancels what was asked before it
            if (playing)
                out.stop(v.handle);
            playing = false;
        }
        if (playing && !heard) {
            out.stop(v.handle);
            playing = false;
        }
        const bool wanted = s->loop ? heard && !playing : heard && s->playRequests() != v.plays;
        v.plays = s->playRequests();
        const float volume = std::clamp(s->volume, 0.0f, 1.0f);
        if (wanted && ready && known(s->clip, out)) {
            if (playing)
                out.stop(v.handle);  // one sound a voice: a one-shot played again starts over
            v.handle = out.start(s->clip, s->loop, volume);
            playing = v.handle >= 0;
        } else if (playing) {
            out.setVolume(v.handle, volume);
        }
        if (!playing)
            v.handle = -1;
    }
    // Sources that are gone fall silent.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->second.seen) {
            if (it->second.handle >= 0)
                out.stop(it->second.handle);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

int AudioVoices::playingCount(const VoiceOutput& out) const {
    int n = 0;
    for (const auto& [id, v] : voices_)
        if (v.handle >= 0 && out.playing(v.handle))
            ++n;
    return n;
}

void AudioVoices::silence(VoiceOutput& out) {
    for (auto& [id, v] : voices_) {
        if (v.handle >= 0)
            out.stop(v.handle);
        v.handle = -1;
    }
}

}  // namespace kw
