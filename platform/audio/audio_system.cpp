// The scene's AudioSources on SDL2_mixer channels, by the voice rules of audio_voices.h.
#include "platform/audio/audio_system.h"

#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/audio/audio_voices.h"
#include "platform/audio/synth.h"

namespace kw {

// The mixer's channels as the voices' sounds: a handle is a channel.
struct AudioSystem::Impl final : VoiceOutput {
    struct Clip {
        // The chunk plays straight from this buffer without copying it, so the samples must live
        // as long as the chunk.
        std::vector<int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    std::unordered_map<std::string, Clip> clips;
    AudioVoices voices;

    ~Impl() override {
        // Channels are halted first because they may still be reading the chunks. The sample
        // buffers go last, when the members are destroyed after this body.
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips)
            Mix_FreeChunk(clip.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool hasClip(const std::string& name) const override { return clips.count(name) != 0; }
    int start(const std::string& clip, bool loop, float volume) override {
        // Channel -1 asks for any free one; a loop count of -1 repeats without end and 0 plays
        // once. With no channel free the result is -1, which AudioVoices takes as not started.
        const int channel = Mix_PlayChannel(-1, clips.at(clip).chunk, loop ? -1 : 0);
        // A channel keeps its volume from one sound to the next, so each new sound sets its own.
        if (channel >= 0)
            setVolume(channel, volume);
        return channel;
    }
    bool playing(int channel) const override { return Mix_Playing(channel) != 0; }
    void stop(int channel) override { Mix_HaltChannel(channel); }
    void setVolume(int channel, float volume) override {
        Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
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
    // At most 24 sounds play at once. A loop that finds no channel is tried again at the next
    // update; a one-shot's Play is dropped.
    Mix_AllocateChannels(24);
    auto impl = std::make_unique<Impl>();
    for (std::string_view name : kClipNames) {
        Impl::Clip c;
        c.samples = synthesizeClip(name);
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                    static_cast<Uint32>(c.samples.size() * sizeof(int16_t)));
        // Moving the clip hands over the vector's buffer, so the chunk's pointer stays valid. A
        // clip without a chunk is left out and then counts as unknown.
        if (c.chunk)
            impl->clips.emplace(std::string(name), std::move(c));
    }
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(impl)));
}

void AudioSystem::update(Engine& engine) {
    impl_->voices.update(engine, *impl_);
}

int AudioSystem::playingCount() const {
    return impl_->voices.playingCount(*impl_);
}

}  // namespace kw
