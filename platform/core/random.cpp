// xoshiro128** (Blackman and Vigna) with the conversions that keep draws platform-independent.
#include "platform/core/random.h"

namespace kw {
namespace {

constexpr uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// 2^24 - 1: the top 24 bits of a draw divided by this give every float step of [0, 1] with both
// ends reachable; 24 bits is the float mantissa, so the division is exact at both ends.
constexpr float kUnitDivisor = 16777215.0f;

}  // namespace

void Random::setSeed(uint64_t seed) {
    uint64_t state = seed;
    const uint64_t a = splitmix64(state);
    const uint64_t b = splitmix64(state);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // The all-zero state would yield zeros for ever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0)
        s_[0] = 1;
}

uint32_t Random::next() {
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::value() {
    return static_cast<float>(next() >> 8) / kUnitDivisor;
}

float Random::range(float a, float b) {
    const float t = value();
    // Weighted sum rather than a + (b - a) * t: t = 1 gives b exactly and t = 0 gives a exactly.
    // Separate statements keep compilers from fusing the products into one rounding on some
    // targets and not on others.
    const float wa = a * (1.0f - t);
    const float wb = b * t;
    float r = wa + wb;
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    if (r < lo)
        r = lo;
    if (r > hi)
        r = hi;
    return r;
}

int Random::range(int a, int b) {
    if (b <= a)
        return a;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Lemire's multiply-and-reject: unbiased, and the number of draws depends only on the
    // sequence, never on the platform.
    uint64_t m = static_cast<uint64_t>(next()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(next()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

}  // namespace kw
