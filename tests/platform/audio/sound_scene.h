// The scene of the sound tests: "Music", a looping source, and "SFX", a one-shot.
#pragma once

#include <string>

#include "platform/audio/audio_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace kw::test {

// Loads a two-object scene from JSON and hands back the audio source of each object. The component
// type is registered first because the scene names it by text, and one frame is stepped before the
// lookups. The pointers are borrowed: the engine owns the objects behind them.
struct SoundScene {
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;
};

inline SoundScene loadSoundScene(Engine& engine, const std::string& sfxClip) {
    registerAudioComponents(engine.types());
    auto source = [](const std::string& name, const std::string& clip, bool loop) {
        return Json{{"name", name},
                    {"components", {{{"type", "AudioSource"}, {"clip", clip}, {"loop", loop}}}}};
    };
    engine.loadSceneFromJson(
        Json{{"objects", {source("Music", "music", true), source("SFX", sfxClip, false)}}},
        "Sound");
    engine.step();
    return {engine.find("Music")->getComponent<AudioSource>(),
            engine.find("SFX")->getComponent<AudioSource>()};
}

}  // namespace kw::test
