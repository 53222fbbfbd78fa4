// Generated clips, and sources that sound while heard and fall silent when switched off.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "tests/platform/audio/sound_scene.h"

namespace kw {
namespace {

// The synth tests call synthesizeClip directly and need no sound device, while the fixture tests
// open an AudioSystem over a scene with one looping and one one-shot source. There each check
// changes a source, then calls frame() and compares the number of clips playing. The steps within
// a test depend on their order, since every expected count builds on the state left by the lines
// before it.
TEST(Synth, EveryClipIsAudibleStereoAndRepeatable) {
    for (std::string_view name : kClipNames) {
        std::vector<int16_t> pcm = synthesizeClip(name);
        ASSERT_FALSE(pcm.empty()) << name;
        EXPECT_EQ(pcm.size() % 2, 0u) << name;
        int peak = 0;
        for (int16_t s : pcm)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000) << name << " is too quiet to hear";
        EXPECT_EQ(pcm, synthesizeClip(name)) << name;
    }
    EXPECT_TRUE(synthesizeClip("no such clip").empty());
}

// A looped clip that ends far from where it starts clicks at every repeat.
TEST(Synth, MusicLoopsWithoutAJump) {
    for (std::string_view name : {"music", "menuMusic"}) {
        std::vector<int16_t> pcm = synthesizeClip(name);
        ASSERT_GT(pcm.size(), 4u);
        // Samples alternate between the two channels, so size - 2 is the last frame's sample for
        // the same channel as pcm[0]; with 8 samples that compares index 6 with index 0.
        EXPECT_LT(std::abs(pcm[pcm.size() - 2] - pcm[0]), 1500) << name;
        // Halving the sample count gives stereo frames, so the clip has to last more than four
        // seconds.
        EXPECT_GT(pcm.size() / 2, static_cast<size_t>(kSynthRate * 4)) << name << " is too short";
    }
}

class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        audio = AudioSystem::open(error);
        if (!audio)
            GTEST_SKIP() << "no sound device: " << error;
        auto scene = test::loadSoundScene(engine, "fanfare");
        music = scene.music;
        sfx = scene.sfx;
    }
    int frame() {
        engine.step();
        audio->update(engine);
        return audio->playingCount();
    }
    Engine engine;
    std::unique_ptr<AudioSystem> audio;
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;
};

TEST_F(AudioSystemTest, LoopSoundsWhileHeardAndEveryWayOfSwitchingOffSilencesIt) {
    EXPECT_EQ(frame(), 1);
    music->mute = true;
    EXPECT_EQ(frame(), 0);
    music->mute = false;
    EXPECT_EQ(frame(), 1);
    music->setEnabled(false);
    EXPECT_EQ(frame(), 0);
    music->setEnabled(true);
    EXPECT_EQ(frame(), 1);
    music->gameObject().setActive(false);
    EXPECT_EQ(frame(), 0);
    music->gameObject().setActive(true);
    EXPECT_EQ(frame(), 1);
    music->Stop();
    EXPECT_EQ(frame(), 1);  // a heard loop starts again: Stop only ends the current play
    engine.destroy(music->gameObject());
    EXPECT_EQ(frame(), 0);
}

TEST_F(AudioSystemTest, OneShotPlaysOncePerPlayAndOnlyWhenHeard) {
    // Silences the loop, so the counts below come from sfx alone.
    music->mute = true;
    EXPECT_EQ(frame(), 0);  // a one-shot without Play stays silent
    sfx->Play();
    EXPECT_EQ(frame(), 1);
    sfx->Stop();
    EXPECT_EQ(frame(), 0);
    sfx->mute = true;
    sfx->Play();
    EXPECT_EQ(frame(), 0);
    sfx->mute = false;
    EXPECT_EQ(frame(), 0);  // the Play made while muted is not kept for later
}

}  // namespace
}  // namespace kw
