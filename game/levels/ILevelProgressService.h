#pragma once
// How far the rider has come along the current level, and the best distance on it.
#include <cstdint>

namespace Frostmere::Runtime::Features::Levels {

class ILevelProgressService {
public:
    virtual ~ILevelProgressService() = default;
    virtual float ProgressDistance() const = 0;
    virtual float ProgressNormalized() const = 0;
    virtual std::int32_t ProgressPercentage() const = 0;
    virtual float BestDistance() const = 0;
    virtual std::int32_t BestPercentage() const = 0;
    virtual void Setup(float start, float end, std::int32_t overallLevelIndex) = 0;
};

} // namespace Frostmere::Runtime::Features::Levels
