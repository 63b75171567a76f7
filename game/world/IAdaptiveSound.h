#pragma once
// A looping sound whose pitch and volume follow one value between 0 and 1.
namespace Frostmere {

class IAdaptiveSound {
public:
    virtual ~IAdaptiveSound() = default;
    virtual float Value() const = 0;
    virtual void SetValue(float value) = 0;
};

} // namespace Frostmere
