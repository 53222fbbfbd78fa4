// Plays the scene's AudioSources through the browser's Web Audio, as AudioSystem does through
// SDL2_mixer on the desktop.
#pragma once

#include <memory>

namespace kw {

class Engine;

// Browsers start sound only from a player's gesture: the audio context is made (or resumed) by
// the first tap, click or key press on the page. Until then nothing sounds: looping sources
// start with the context, and one-shots asked for before it are dropped, as a sound from before
// the player was there would be. Call update() once per drawn frame; the rules of what sounds
// are AudioVoices' (audio_voices.h), as on the desktop.
class WebAudioSystem {
public:
    // Makes every clip (the same samples as the desktop's) and waits for the first gesture.
    static std::unique_ptr<WebAudioSystem> open();
    ~WebAudioSystem();
    WebAudioSystem(const WebAudioSystem&) = delete;
    WebAudioSystem& operator=(const WebAudioSystem&) = delete;

    void update(Engine& engine);
    // True once the first gesture has started the browser's audio.
    bool started() const;
    // Sources sounding now (loops playing, one-shots not yet finished).
    int playingCount() const;

private:
    struct Impl;
    explicit WebAudioSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kw
