// AudioSource state mirrored onto Web Audio buffer sources, one gain node per voice.
#include "platform/web_audio/web_audio_system.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

// Functions of the page, in JavaScript (C names).

// The page side: clips kept as samples until the first gesture makes the context, then as
// AudioBuffers; voices by number, each a buffer source through a gain node.
EM_JS(void, kw_audio_init, (int rate), {
    var audio = Module.kwAudio = {ctx : null, rate : rate, clips : {}, buffers : {}, voices : {}};
    var start = function() {
        if (!audio.ctx) {
            var Context = window.AudioContext || window.webkitAudioContext;
            if (!Context)
                return;
            audio.ctx = new Context();
            for (var name in audio.clips) {
                var pcm = audio.clips[name];
                var frames = pcm.length / 2;
                var buffer = audio.ctx.createBuffer(2, frames, audio.rate);
                var left = buffer.getChannelData(0), right = buffer.getChannelData(1);
                for (var i = 0; i < frames; ++i) {
                    left[i] = pcm[2 * i] / 32768;
                    right[i] = pcm[2 * i + 1] / 32768;
                }
                audio.buffers[name] = buffer;
            }
            audio.clips = {};
        }
        if (audio.ctx.state == "suspended")
            audio.ctx.resume();
    };
    [ "touchend", "mousedown", "keydown" ].forEach(function(type) {
        document.addEventListener(type, start, {capture : true, passive : true});
    });
});

EM_JS(void, kw_audio_clip, (const char* name, const short* samples, int count), {
    Module.kwAudio.clips[UTF8ToString(name)] = HEAP16.slice(samples >> 1, (samples >> 1) + count);
});

EM_JS(int, kw_audio_running, (), {
    var ctx = Module.kwAudio.ctx;
    return ctx && ctx.state == "running" ? 1 : 0;
});

EM_JS(int, kw_audio_play, (int voice, const char* clip, int loop, double volume), {
    var audio = Module.kwAudio;
    var buffer = audio.buffers[UTF8ToString(clip)];
    if (!audio.ctx || !buffer)
        return 0;
    var source = audio.ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = !!loop;
    var gain = audio.ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    gain.connect(audio.ctx.destination);
    var entry = {source : source, gain : gain, playing : true};
    source.onended = function() {
        entry.playing = false;
    };
    var old = audio.voices[voice];
    if (old)
        old.source.stop();
    audio.voices[voice] = entry;
    source.start();
    return 1;
});

EM_JS(int, kw_audio_playing, (int voice), {
    var entry = Module.kwAudio.voices[voice];
    return entry && entry.playing ? 1 : 0;
});

EM_JS(void, kw_audio_stop, (int voice), {
    var audio = Module.kwAudio;
    var entry = audio.voices[voice];
    if (entry) {
        entry.playing = false;
        entry.source.stop();
        delete audio.voices[voice];
    }
});

EM_JS(void, kw_audio_volume, (int voice, double volume), {
    var entry = Module.kwAudio.voices[voice];
    if (entry)
        entry.gain.gain.value = volume;
});

namespace kw {

struct WebAudioSystem::Impl {
    struct Voice {
        int id = 0;
        bool sounding = false;
        uint32_t plays = 0, stops = 0;
        bool seen = false;
    };
    std::vector<std::string> clips;
    std::unordered_map<uint64_t, Voice> voices;  // by source id
    std::vector<AudioSource*> sources;
    std::vector<std::string> warned;
    int nextVoice = 1;

    bool known(const std::string& name) {
        if (std::find(clips.begin(), clips.end(), name) != clips.end())
            return true;
        if (std::find(warned.begin(), warned.end(), name) == warned.end()) {
            warned.push_back(name);
            log::warning("audio: no clip named {}", name);
        }
        return false;
    }
    bool playing(const Voice& v) const { return v.sounding && kw_audio_playing(v.id); }
};

WebAudioSystem::WebAudioSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebAudioSystem::~WebAudioSystem() {
    for (auto& [key, v] : impl_->voices)
        kw_audio_stop(v.id);
}

std::unique_ptr<WebAudioSystem> WebAudioSystem::open() {
    auto impl = std::make_unique<Impl>();
    kw_audio_init(kSynthRate);
    for (std::string_view name : kClipNames) {
        const std::vector<int16_t> samples = synthesizeClip(name);
        const std::string n(name);
        kw_audio_clip(n.c_str(), samples.data(), static_cast<int>(samples.size()));
        impl->clips.push_back(n);
    }
    return std::unique_ptr<WebAudioSystem>(new WebAudioSystem(std::move(impl)));
}

bool WebAudioSystem::started() const {
    return kw_audio_running() != 0;
}

void WebAudioSystem::update(Engine& engine) {
    Impl& a = *impl_;
    const bool running = started();
    a.sources.clear();
    for (GameObject* root : engine.liveRoots())
        root->getComponentsInChildren<AudioSource>(a.sources, true);
    for (auto& [id, v] : a.voices)
        v.seen = false;
    for (AudioSource* s : a.sources) {
        const uint64_t key = (static_cast<uint64_t>(s->id().index) << 32) | s->id().generation;
        auto [it, fresh] = a.voices.try_emplace(key);
        Impl::Voice& v = it->second;
        v.seen = true;
        if (fresh) {
            v.id = a.nextVoice++;
            v.stops = s->stopRequests();
        }
        const bool heard = s->isHeard();
        bool playing = a.playing(v);
        if (s->stopRequests() != v.stops) {
            v.stops = s->stopRequests();
            v.plays = s->playRequests();  // a stop cancels what was asked before it
            if (playing)
                kw_audio_stop(v.id);
            playing = false;
        }
        if (playing && !heard) {
            kw_audio_stop(v.id);
            playing = false;
        }
        const bool wanted = s->loop ? heard && !playing : heard && s->playRequests() != v.plays;
        v.plays = s->playRequests();
        const float volume = std::clamp(s->volume, 0.0f, 1.0f);
        if (wanted && running && a.known(s->clip))
            playing = kw_audio_play(v.id, s->clip.c_str(), s->loop ? 1 : 0, volume) != 0;
        else if (playing)
            kw_audio_volume(v.id, volume);
        v.sounding = playing;
    }
    // Sources that are gone fall silent.
    for (auto it = a.voices.begin(); it != a.voices.end();) {
        if (!it->second.seen) {
            if (it->second.sounding)
                kw_audio_stop(it->second.id);
            it = a.voices.erase(it);
        } else {
            ++it;
        }
    }
}

int WebAudioSystem::playingCount() const {
    int n = 0;
    for (const auto& [id, v] : impl_->voices)
        if (impl_->playing(v))
            ++n;
    return n;
}

}  // namespace kw
