#pragma once
// The camera's wind loops: an audio source on the same object whose volume and pitch follow the
// value. Silent at 0, so the loop can run for the whole game.
#include "game/world/IAdaptiveSound.h"

#include "engine/core/Component.h"

namespace Engine {
class AudioSource;
}

namespace Frostmere {

class WindSound final : public Engine::Component, public IAdaptiveSound {
public:
    float minPitch = 0.8f;
    float maxPitch = 1.4f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;

    float Value() const override { return _value; }
    void SetValue(float value) override;

    void Start() override;
    const char* TypeName() const override { return "WindSound"; }

private:
    void Apply();
    float _value = 0;
};

} // namespace Frostmere
