#pragma once
// A small, fast, seedable generator (xoshiro128**) so that headless runs repeat exactly.
#include <cstdint>

namespace Engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint32_t NextU32();
    // [0, 1)
    float Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }
    // [min, max) for floats, [min, max) for ints as in common engines.
    float Range(float min, float max) { return min + (max - min) * Value(); }
    int Range(int min, int max);

private:
    std::uint32_t _s[4];
};

} // namespace Engine
