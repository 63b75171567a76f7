#pragma once
// An audio source whose pitch and volume follow a value between 0 and 1 (the rider's speed).
#include "engine/core/Component.h"
#include "game/shell/utility/Range.h"

namespace Engine {
class AudioSource;
}

namespace Frostmere {

class AdaptiveSound final : public Engine::Component {
public:
    const char* TypeName() const override { return "AdaptiveSound"; }

    float InitialValue = 0;
    MinMax PitchRange{1, 1};  // at value 0 and at value 1
    MinMax VolumeRange{1, 1};

    float Value() const { return _value; }
    void SetValue(float value);
    void SetMinVolumeZero();

    void Awake() override;

private:
    Engine::AudioSource* _audioSource = nullptr;
    float _value = 0;
};

} // namespace Frostmere
