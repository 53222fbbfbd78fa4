// The voice rules against an output that keeps its sounds in a list: what starts, what stops,
// and what a handle given out again means.
#include <gtest/gtest.h>

#include "platform/audio/audio_voices.h"
#include "platform/core/log.h"
#include "tests/platform/audio/sound_scene.h"

namespace kw {
namespace {

// Hands out the lowest handle whose sound is over, as a mixer hands out free channels.
class ListOutput : public VoiceOutput {
public:
    struct Sound {
        std::string clip;
        bool loop = false;
        float volume = 0;
        bool on = false;
    };
    bool isReady = true;
    int starts = 0;
    std::vector<Sound> sounds;

    bool ready() const override { return isReady; }
    bool hasClip(const std::string& name) const override {
        return name == "music" || name == "click";
    }
    int start(const std::string& clip, bool loop, float volume) override {
        ++starts;
        std::size_t h = 0;
        while (h < sounds.size() && sounds[h].on)
            ++h;
        if (h == sounds.size())
            sounds.emplace_back();
        sounds[h] = {clip, loop, volume, true};
        return static_cast<int>(h);
    }
    bool playing(int h) const override { return sounds.at(h).on; }
    void stop(int h) override { sounds.at(h).on = false; }
    void setVolume(int h, float volume) override { sounds.at(h).volume = volume; }

    // Sounds on now, of `clip` or of any.
    int sounding(const std::string& clip = "") const {
        int n = 0;
        for (const Sound& s : sounds)
            n += s.on && (clip.empty() || s.clip == clip);
        return n;
    }
    const Sound& the(const std::string& clip) const {
        for (const Sound& s : sounds)
            if (s.on && s.clip == clip)
                return s;
        static const Sound none;
        return none;
    }
};

class AudioVoicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto scene = test::loadSoundScene(engine, "click");
        music = scene.music;
        sfx = scene.sfx;
    }
    int frame() {
        engine.step();
        voices.update(engine, out);
        EXPECT_EQ(voices.playingCount(out), out.sounding());
        return out.sounding();
    }
    Engine engine;
    ListOutput out;
    AudioVoices voices;
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;
};

TEST_F(AudioVoicesTest, AOneShotPlayedAgainWhileSoundingStartsOverAndAStopEndsIt) {
    music->mute = true;
    sfx->Play();
    EXPECT_EQ(frame(), 1);
    sfx->Play();
    EXPECT_EQ(frame(), 1);  // the first sound is not left playing where nothing can stop it
    EXPECT_EQ(out.starts, 2);
    sfx->Stop();
    EXPECT_EQ(frame(), 0);
    sfx->Play();
    EXPECT_EQ(frame(), 1);
    engine.destroy(sfx->gameObject());
    EXPECT_EQ(frame(), 0);
}

TEST_F(AudioVoicesTest, AHandleGivenOutAgainIsNotTakenForTheSoundThatEnded) {
    music->mute = true;
    sfx->Play();
    EXPECT_EQ(frame(), 1);
    out.sounds.at(0).on = false;  // the click ends by itself
    // The music, first in the scene, now gets the click's old handle; the click's Stop and
    // volume must not reach it.
    music->mute = false;
    sfx->Stop();
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(out.sounding("music"), 1);
    sfx->Play();
    sfx->volume = 0.25f;
    EXPECT_EQ(frame(), 2);
    EXPECT_FLOAT_EQ(out.the("music").volume, 1.0f);
    EXPECT_FLOAT_EQ(out.the("click").volume, 0.25f);
}

TEST_F(AudioVoicesTest, UntilTheOutputIsReadyLoopsWaitAndOneShotsAreDropped) {
    out.isReady = false;
    sfx->Play();
    EXPECT_EQ(frame(), 0);
    out.isReady = true;
    EXPECT_EQ(frame(), 1);  // the loop starts with the output; the click asked before is gone
    EXPECT_EQ(out.sounding("music"), 1);
    music->volume = 3.0f;
    EXPECT_EQ(frame(), 1);
    EXPECT_FLOAT_EQ(out.the("music").volume, 1.0f);  // kept within 0 to 1
    voices.silence(out);
    EXPECT_EQ(out.sounding(), 0);
}

TEST_F(AudioVoicesTest, AnUnknownClipIsSilentAndLoggedOnce) {
    std::vector<std::string> lines;
    log::ScopedSink sink([&](log::Level, std::string_view line) { lines.emplace_back(line); });
    music->mute = true;
    sfx->clip = "nothing";
    for (int i = 0; i < 3; ++i) {
        sfx->Play();
        EXPECT_EQ(frame(), 0);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no clip named nothing"), std::string::npos);
}

}  // namespace
}  // namespace kw
