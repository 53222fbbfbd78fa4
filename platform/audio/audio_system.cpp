// Mirrors AudioSource state onto SDL2_mixer channels.
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

struct AudioSystem::Impl {
    struct Clip {
        std::vector<int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        int channel = -1;
        uint32_t plays = 0, stops = 0;
        bool seen = false;
    };
    std::unordered_map<std::string, Clip> clips;
    std::unordered_map<uint64_t, Voice> voices;  // by source id
    std::vector<AudioSource*> sources;
    std::vector<std::string> warned;

    ~Impl() {
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips)
            Mix_FreeChunk(clip.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mix_Chunk* clip(const std::string& name) {
        auto it = clips.find(name);
        if (it != clips.end())
            return it->second.chunk;
        if (std::find(warned.begin(), warned.end(), name) == warned.end()) {
            warned.push_back(name);
            log::warning("audio: no clip named {}", name);
        }
        return nullptr;
    }
};

AudioSystem::AudioSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioSystem::~AudioSystem() = default;

std::unique_ptr<AudioSystem> AudioSystem::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start the audio system: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kSynthRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("cannot open the sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(24);
    auto impl = std::make_unique<Impl>();
    for (std::string_view name : kClipNames) {
        Impl::Clip c;
        c.samples = synthesizeClip(name);
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                    static_cast<Uint32>(c.samples.size() * sizeof(int16_t)));
        if (c.chunk)
            impl->clips.emplace(std::string(name), std::move(c));
    }
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(impl)));
}

void AudioSystem::update(Engine& engine) {
    Impl& a = *impl_;
    a.sources.clear();
    for (GameObject* root : engine.liveRoots())
        root->getComponentsInChildren<AudioSource>(a.sources, true);
    for (auto& [id, v] : a.voices)
        v.seen = false;
    for (AudioSource* s : a.sources) {
        uint64_t key = (static_cast<uint64_t>(s->id().index) << 32) | s->id().generation;
        auto [it, fresh] = a.voices.try_emplace(key);
        Impl::Voice& v = it->second;
        v.seen = true;
        if (fresh)
            v.stops = s->stopRequests();
        bool heard = s->isHeard();
        bool playing = v.channel >= 0 && Mix_Playing(v.channel);
        if (s->stopRequests() != v.stops) {
            v.stops = s->stopRequests();
            v.plays = s->playRequests();  // a stop cancels what was asked before it
            if (playing)
                Mix_HaltChannel(v.channel);
            playing = false;
        }
        if (playing && !heard) {
            Mix_HaltChannel(v.channel);
            playing = false;
        }
        bool wanted = s->loop ? heard && !playing : heard && s->playRequests() != v.plays;
        v.plays = s->playRequests();
        if (wanted)
            if (Mix_Chunk* chunk = a.clip(s->clip)) {
                v.channel = Mix_PlayChannel(-1, chunk, s->loop ? -1 : 0);
                playing = v.channel >= 0;
            }
        if (playing)
            Mix_Volume(v.channel, static_cast<int>(std::clamp(s->volume, 0.0f, 1.0f) * 128));
        if (!playing)
            v.channel = -1;
    }
    // Sources that are gone fall silent.
    for (auto it = a.voices.begin(); it != a.voices.end();) {
        if (!it->second.seen) {
            if (it->second.channel >= 0)
                Mix_HaltChannel(it->second.channel);
            it = a.voices.erase(it);
        } else {
            ++it;
        }
    }
}

int AudioSystem::playingCount() const {
    int n = 0;
    for (const auto& [id, v] : impl_->voices)
        if (v.channel >= 0 && Mix_Playing(v.channel))
            ++n;
    return n;
}

}  // namespace kw
