/*
 * Implements the generator: a 64-bit seed is stretched into four state words, and each draw
 * returns a scrambled word and advances the state. Equal seeds give equal sequences as long as the
 * calls come in the same order.
 */
#include "engine/core/Random.h"

namespace Engine {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must stay within 1 to 31, as a shift by 32 is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
} // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // The mix is one-to-one and x differs between the calls, so a and b cannot both be zero; an
    // all-zero state would yield zeros forever.
    const std::uint64_t a = SplitMix(x), b = SplitMix(x);
    _s[0] = static_cast<std::uint32_t>(a);
    _s[1] = static_cast<std::uint32_t>(a >> 32);
    _s[2] = static_cast<std::uint32_t>(b);
    _s[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    const std::uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

int Random::Range(int min, int max) {
    // An empty range draws nothing and leaves the sequence where it was.
    if (max <= min) return min;
    const std::uint32_t span = static_cast<std::uint32_t>(max - min);
    // For Range(3, 7) the span is 4, so a draw of 10 gives 3 + 2 = 5.
    return min + static_cast<int>(NextU32() % span);
}

} // namespace Engine
