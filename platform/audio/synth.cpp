// Additive and subtractive synthesis of the tunes and effects.
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Builds each clip by adding notes or sweeps into a pair of float buffers and converting the sum
// to 16-bit stereo. The clip name selects fixed notes, lengths and gains; music goes through a
// shared four-bar arranger, while effects fill a buffer directly. Sounds add up without limiting
// until the final conversion, which clamps them.
constexpr double kPi = 3.14159265358979323846;

// Note 69 is 440 Hz and 12 steps double the frequency, so 57 gives 220 Hz.
double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Buffer {
    std::vector<float> left, right;
    explicit Buffer(double seconds)
        : left(static_cast<size_t>(seconds * kSynthRate)),
          right(static_cast<size_t>(seconds * kSynthRate)) {}
    // A voice with an attack/decay envelope, panned; `shape` 0 sine, 1 soft square, 2 triangle.
    void note(double start, double length, double hz, float gain, int shape, float pan = 0.5f) {
        auto first = static_cast<size_t>(start * kSynthRate);
        auto count = static_cast<size_t>(length * kSynthRate);
        // A note running past the end of the buffer is cut there.
        for (size_t i = 0; i < count && first + i < left.size(); ++i) {
            double t = static_cast<double>(i) / kSynthRate;
            double phase = std::fmod(t * hz, 1.0);
            // tanh flattens the sine's peaks towards a square; the triangle runs from 1 at phase 0
            // to -1 at phase 0.5 and back.
            double v = shape == 0   ? std::sin(2 * kPi * phase)
                       : shape == 1 ? std::tanh(3.0 * std::sin(2 * kPi * phase)) * 0.6
                                    : 4.0 * std::abs(phase - 0.5) - 1.0;
            // Rises over 10 ms, then decays to about 5% (e^-3) by the end of the note, whatever
            // its length.
            double env = std::min(t / 0.01, 1.0) * std::exp(-3.0 * t / length);
            double tail = std::min((length - t) / 0.02, 1.0);  // no click at the end
            auto s = static_cast<float>(v * env * tail * gain);
            // Linear panning: 0.35 puts 65% in the left channel and 35% in the right.
            left[first + i] += s * (1.0f - pan);
            right[first + i] += s * pan;
        }
    }
    void sweep(double length, double fromHz, double toHz, float gain, double noise = 0) {
        // A fixed seed keeps the noise the same on every run.
        uint32_t seed = 12345;
        double phase = 0;
        for (size_t i = 0; i < left.size() && i < static_cast<size_t>(length * kSynthRate); ++i) {
            double t = static_cast<double>(i) / kSynthRate;
            double hz = fromHz + (toHz - fromHz) * (t / length);
            // Phase is accumulated because the pitch changes; multiplying t by the current hz
            // would make the sweep overshoot toHz.
            phase += hz / kSynthRate;
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^23 give 0 up to 2, shifted to the range -1 up to 1.
            double n = (seed >> 8) / 8388608.0 - 1.0;
            double v = std::sin(2 * kPi * phase) * (1 - noise) + n * noise;
            double env = std::min(t / 0.005, 1.0) * std::exp(-6.0 * t / length);
            auto s = static_cast<float>(v * env * gain);
            left[i] += s;
            right[i] += s;
        }
    }
    std::vector<int16_t> pcm() const {
        std::vector<int16_t> out(left.size() * 2);
        for (size_t i = 0; i < left.size(); ++i) {
            // Overlapping notes can sum past 1, so clamp before the cast; full scale becomes
            // 32000, inside the int16_t range.
            out[i * 2] = static_cast<int16_t>(std::clamp(left[i], -1.0f, 1.0f) * 32000.0f);
            out[i * 2 + 1] = static_cast<int16_t>(std::clamp(right[i], -1.0f, 1.0f) * 32000.0f);
        }
        return out;
    }
};

// Four bars of chords, a bass and a lead, looped by the player.
std::vector<int16_t> tune(int root, double bpm, const int (&lead)[16], float leadGain) {
    const double beat = 60.0 / bpm;
    Buffer b(16 * beat);
    // Semitones from the root: with root 57, the second bar plays notes 54, 57 and 61.
    const int chords[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};  // I vi IV V
    for (int bar = 0; bar < 4; ++bar) {
        double at = bar * 4 * beat;
        for (int n : chords[bar])
            b.note(at, 4 * beat, noteHz(root + n), 0.07f, 2, 0.35f);
        // The bass repeats the chord's first note an octave down on each beat; with root 57 the
        // second bar gives 57 - 12 - 3 = 42.
        for (int k = 0; k < 4; ++k)
            b.note(at + k * beat, beat * 0.9, noteHz(root - 12 + chords[bar][0]), 0.16f, 0, 0.5f);
    }
    // One lead step per beat; a negative entry is a rest.
    for (int i = 0; i < 16; ++i)
        if (lead[i] >= 0)
            b.note(i * beat, beat * 0.95, noteHz(root + 12 + lead[i]), leadGain, 1, 0.65f);
    return b.pcm();
}

}  // namespace

std::vector<int16_t> synthesizeClip(std::string_view name) {
    if (name == "music") {
        const int lead[16] = {7, 4, 7, 12, 9, 7, 4, 0, 5, 9, 12, 9, 7, 11, 14, -1};
        return tune(57, 112, lead, 0.06f);
    }
    if (name == "menuMusic") {
        const int lead[16] = {4, -1, 7, -1, 4, 0, -1, -1, 5, -1, 9, 7, 2, -1, -1, -1};
        return tune(53, 84, lead, 0.05f);
    }
    if (name == "click") {
        Buffer b(0.06);
        b.sweep(0.06, 1800, 900, 0.3f);
        return b.pcm();
    }
    if (name == "hit") {
        Buffer b(0.18);
        b.sweep(0.18, 220, 60, 0.45f, 0.6);
        return b.pcm();
    }
    if (name == "coin") {
        Buffer b(0.3);
        b.note(0.0, 0.08, noteHz(88), 0.25f, 0);
        // Starts 10 ms before the first note ends, so the two overlap, and finishes at 0.29 s,
        // inside the buffer.
        b.note(0.07, 0.22, noteHz(93), 0.25f, 0);
        return b.pcm();
    }
    if (name == "spawn") {
        Buffer b(0.5);
        b.sweep(0.5, 90, 320, 0.35f, 0.3);
        return b.pcm();
    }
    if (name == "fanfare") {
        Buffer b(1.2);
        const int notes[] = {60, 64, 67, 72};
        // Starts are 0.15 s apart; the last note begins at 0.45 s and ends at 1.15 s, inside the
        // 1.2 s buffer.
        for (int i = 0; i < 4; ++i)
            b.note(i * 0.15, i == 3 ? 0.7 : 0.16, noteHz(notes[i]), 0.5f, 1);
        return b.pcm();
    }
    return {};
}

}  // namespace kw
