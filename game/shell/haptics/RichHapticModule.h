#pragma once
// The game's one door to the haptics library: three preset taps, the emphasis tap and the
// continuous vibration.
#include "game/shell/haptics/IContinuousHaptic.h"

#include <memory>

namespace Engine {
class IHapticDevice;
class TweenManager;
} // namespace Engine

namespace Frostmere::Haptic {

class RichHapticModule {
public:
    RichHapticModule(Engine::IHapticDevice& device, Engine::TweenManager* tweens) : _device(&device), _tweens(tweens) {}

    IContinuousHaptic* ContinuousHaptic() const { return _continuous.get(); }

    void Init();
    void PlayEmphasis(float amplitude, float frequency);
    void Light();
    void Medium();
    void Heavy();

    bool SupportsEmphasis() const;
    bool SupportsAmplitudeControl() const;
    Engine::IHapticDevice& Device() const { return *_device; }

private:
    Engine::IHapticDevice* _device;
    Engine::TweenManager* _tweens;
    std::unique_ptr<IContinuousHaptic> _continuous;
};

} // namespace Frostmere::Haptic
