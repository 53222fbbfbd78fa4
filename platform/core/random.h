// The seeded random number generator of a run; the same seed gives the same draws everywhere.
#pragma once

#include <cstdint>

namespace kw {

// xoshiro128** seeded through splitmix64, with integer-only conversions to floats, so that the
// sequence does not depend on the standard library or the platform. One instance per run, owned
// by the engine; every draw of the game goes through it so that a seeded headless run repeats.
class Random {
public:
    explicit Random(uint64_t seed = 0) { setSeed(seed); }

    void setSeed(uint64_t seed);

    // A float in [0, 1], both ends included.
    float value();

    // A float in [a, b], both ends included; a > b is allowed and draws from [b, a].
    float range(float a, float b);

    // An integer from a to b - 1, each equally likely; a when b <= a (no draw is used then).
    int range(int a, int b);

    // True when a float drawn from [0, 1] is at most c: always for c >= 1, never for c < 0, and
    // for c = 0 only when the draw is exactly 0.
    bool chance(float c) { return value() <= c; }

    // The next raw 32 bits of the sequence.
    uint32_t next();

private:
    uint32_t s_[4] = {};
};

}  // namespace kw
