// Plays the scene's AudioSources through the sound device (SDL2_mixer inside, not in this header).
#pragma once

#include <memory>
#include <string>

namespace kw {

class Engine;

// Call update() once per drawn frame; what sounds follows AudioVoices (audio_voices.h): a looping
// source sounds while it is heard and stops when it is muted, disabled, deactivated or destroyed;
// a one-shot plays for each Play since the last update, if heard. With SDL_AUDIODRIVER=dummy
// everything runs and nothing is heard.
class AudioSystem {
public:
    // Opens the device and generates every clip; null with the reason when there is no device.
    static std::unique_ptr<AudioSystem> open(std::string& error);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void update(Engine& engine);
    // Sources sounding now (loops playing, one-shots not yet finished).
    int playingCount() const;

private:
    struct Impl;
    explicit AudioSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kw
