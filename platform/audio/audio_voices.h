// Which of the scene's AudioSources sound, apart from the device that plays them: the rules that
// the desktop's mixer and the browser's Web Audio both follow.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kw {

class AudioSource;
class Engine;

// What a sound system does with the sounds it starts; a handle names one sound while it plays.
class VoiceOutput {
public:
    virtual ~VoiceOutput() = default;
    // False while nothing can start yet (a page before the player's first gesture).
    virtual bool ready() const { return true; }
    virtual bool hasClip(const std::string& name) const = 0;
    // Starts `clip` at `volume` (0 to 1); the sound's handle, or -1 when it cannot.
    virtual int start(const std::string& clip, bool loop, float volume) = 0;
    // False once the sound has ended; the handle may then be given out again.
    virtual bool playing(int handle) const = 0;
    virtual void stop(int handle) = 0;
    virtual void setVolume(int handle, float volume) = 0;
};

// One voice a source, holding at most one sound: a looping source sounds while it is heard; a
// one-shot starts (again, from the top, if it still sounds) for each Play since the last update,
// if heard and the output is ready, and a Play that could not sound then is not kept. A Stop
// ends the sound and cancels the Plays asked before it; not being heard, or the source being
// gone, ends it too. An unknown clip is silent and logged once.
class AudioVoices {
public:
    // Once per drawn frame.
    void update(Engine& engine, VoiceOutput& out);
    // Sources sounding now (loops playing, one-shots not yet finished).
    int playingCount(const VoiceOutput& out) const;
    // Ends every sound, as the sound system closes.
    void silence(VoiceOutput& out);

private:
    struct Voice {
        int handle = -1;
        uint32_t plays = 0, stops = 0;
        bool seen = false;
    };
    bool known(const std::string& clip, const VoiceOutput& out);

    std::unordered_map<uint64_t, Voice> voices_;  // by source id
    std::vector<AudioSource*> sources_;
    std::vector<std::string> warned_;
};

}  // namespace kw
