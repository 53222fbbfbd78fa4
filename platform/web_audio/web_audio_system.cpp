// The scene's AudioSources on Web Audio buffer sources, one gain node a sound, by the voice
// rules of audio_voices.h.
#include "platform/web_audio/web_audio_system.h"

#include <algorithm>
#include <string>
#include <vector>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/audio/audio_voices.h"
#include "platform/audio/synth.h"

// Functions of the page, in JavaScript (C names).

// The page side: clips kept as samples until the first gesture makes the context, then as
// AudioBuffers; voices by number, each a buffer source through a gain node.
EM_JS(void, kw_audio_init, (int rate), {
    var audio = Module.kwAudio = {ctx : null, rate : rate, clips : {}, buffers : {}, voices : {}};
    var start = function() {
        // The context is made once, but the listeners stay registered, so a later gesture can
        // resume a context that the browser has suspended since.
        if (!audio.ctx) {
            var Context = window.AudioContext || window.webkitAudioContext;
            if (!Context)
                return;
            audio.ctx = new Context();
            for (var name in audio.clips) {
                var pcm = audio.clips[name];
                // Samples are interleaved left and right, so a clip of 1000 values has 500 frames.
                var frames = pcm.length / 2;
                var buffer = audio.ctx.createBuffer(2, frames, audio.rate);
                var left = buffer.getChannelData(0), right = buffer.getChannelData(1);
                for (var i = 0; i < frames; ++i) {
                    // Scales 16-bit samples to Web Audio's float range: -32768 becomes -1 and
                    // 16384 becomes 0.5.
                    left[i] = pcm[2 * i] / 32768;
                    right[i] = pcm[2 * i + 1] / 32768;
                }
                audio.buffers[name] = buffer;
            }
            // The conversion runs only when the context is made, so a clip handed over after this
            // would never get a buffer.
            audio.clips = {};
        }
        if (audio.ctx.state == "suspended")
            audio.ctx.resume();
    };
    [ "touchend", "mousedown", "keydown" ].forEach(function(type) {
        // Capturing on the document lets the gesture count even when an element below stops the
        // event's propagation.
        document.addEventListener(type, start, {capture : true, passive : true});
    });
});

// The pointer is a byte address while HEAP16 is indexed in 16-bit units, hence the shift: address
// 4096 is index 2048. The slice is a copy, so the caller may free its samples afterwards.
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
        // The ended event also arrives, later, for a source that was stopped. By then the number
        // may belong to a newer entry, which must stay.
        if (audio.voices[voice] == entry)
            delete audio.voices[voice];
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
        // Cleared here because the ended event comes only later.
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

// Web Audio's buffer sources as the voices' sounds: a handle is a number of the page's.
struct WebAudioSystem::Impl final : VoiceOutput {
    std::vector<std::string> clips;
    AudioVoices voices;
    // Goes up on each start, even a failed one, so a stale handle does not name a newer sound.
    int nextSound = 1;

    bool ready() const override { return kw_audio_running() != 0; }
    bool hasClip(const std::string& name) const override {
        return std::find(clips.begin(), clips.end(), name) != clips.end();
    }
    int start(const std::string& clip, bool loop, float volume) override {
        const int sound = nextSound++;
        // The page answers 1 or 0; a missing context or buffer becomes the handle -1.
        return kw_audio_play(sound, clip.c_str(), loop ? 1 : 0, volume) ? sound : -1;
    }
    bool playing(int sound) const override { return kw_audio_playing(sound) != 0; }
    void stop(int sound) override { kw_audio_stop(sound); }
    void setVolume(int sound, float volume) override { kw_audio_volume(sound, volume); }
};

WebAudioSystem::WebAudioSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebAudioSystem::~WebAudioSystem() {
    // Runs while the Impl is still alive, since the voices stop their sounds through it.
    impl_->voices.silence(*impl_);
}

std::unique_ptr<WebAudioSystem> WebAudioSystem::open() {
    auto impl = std::make_unique<Impl>();
    // Must precede the clips, which are stored in the object this creates on the page.
    kw_audio_init(kSynthRate);
    for (std::string_view name : kClipNames) {
        const std::vector<int16_t> samples = synthesizeClip(name);
        const std::string n(name);
        // The count is of single values over both channels, not of frames.
        kw_audio_clip(n.c_str(), samples.data(), static_cast<int>(samples.size()));
        impl->clips.push_back(n);
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<WebAudioSystem>(new WebAudioSystem(std::move(impl)));
}

bool WebAudioSystem::started() const {
    return impl_->ready();
}

void WebAudioSystem::update(Engine& engine) {
    // The Impl is passed as the output too: the voices decide what sounds and call back into it to
    // start, stop and query sounds.
    impl_->voices.update(engine, *impl_);
}

int WebAudioSystem::playingCount() const {
    return impl_->voices.playingCount(*impl_);
}

}  // namespace kw
