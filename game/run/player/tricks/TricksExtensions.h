#pragma once
// Random choices of the tricks: a trick weighted by its duration squared (longer tricks are
// preferred), and a uniform element of an array, optionally avoiding the previous one.
#include "engine/core/Random.h"

#include <span>
#include <stdexcept>
#include <vector>

namespace Frostmere::Player::Tricks {

class TrickDataSO;

class TricksExtensions {
public:
    // Null for an empty list.
    static const TrickDataSO* GetRandom(const std::vector<const TrickDataSO*>& tricks, float airTime, Engine::Random& random);

    template <typename T>
    static const T& GetRandomElementExcept(std::span<const T> array, int prevIndex, int& index, Engine::Random& random) {
        if (array.empty()) throw std::invalid_argument("Array cannot be null or empty. (Parameter 'array')");
        if (array.size() == 1) {
            index = 0;
            return array[0];
        }
        do {
            index = random.Range(0, static_cast<int>(array.size()));
        } while (index == prevIndex);
        return array[static_cast<std::size_t>(index)];
    }

    // The caller passes a non-empty array; except −1 allows every index.
    template <typename T>
    static const T& GetRandom(std::span<const T> array, int& index, int except, Engine::Random& random) {
        if (except != -1) return GetRandomElementExcept(array, except, index, random);
        index = random.Range(0, static_cast<int>(array.size()));
        return array[static_cast<std::size_t>(index)];
    }
};

} // namespace Frostmere::Player::Tricks
