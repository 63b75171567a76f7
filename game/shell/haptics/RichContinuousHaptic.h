#pragma once
// The haptics library's constant vibration, with live amplitude and frequency; it ends after its
// duration of unscaled time or when stopped.
#include "engine/tween/Tween.h"
#include "game/shell/haptics/IContinuousHaptic.h"

namespace Engine {
class IHapticDevice;
class TweenManager;
} // namespace Engine

namespace Frostmere::Haptic {

class RichContinuousHaptic final : public IContinuousHaptic {
public:
    RichContinuousHaptic(Engine::IHapticDevice& device, Engine::TweenManager* tweens) : _device(&device), _tweens(tweens) {}
    ~RichContinuousHaptic() override { _tween.Kill(); }

    void Play(float duration) override;
    void Stop() override;
    void SetAmplitude(float amplitude) override;
    void SetFrequency(float frequency) override;
    bool IsPlaying() const override { return _isPlaying; }

private:
    Engine::IHapticDevice* _device;
    Engine::TweenManager* _tweens;
    float _amplitude = 0;
    float _frequency = 0;
    float _duration = 0;
    Engine::Tween _tween;
    bool _isPlaying = false;
};

} // namespace Frostmere::Haptic
