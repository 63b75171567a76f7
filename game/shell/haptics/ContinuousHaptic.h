#pragma once
// A continuous vibration made of short pulses, one every step: endless (duration -1) or
// ⌈duration / step⌉ pulses. Pulses follow game time.
#include "engine/tween/Tween.h"

namespace Frostmere {
class HapticFeedback;
}

namespace Frostmere::Haptic {

class ContinuousHaptic {
public:
    explicit ContinuousHaptic(HapticFeedback& haptics, float duration = -1, float stepDuration = 0.1f)
        : _haptics(haptics), _stepDuration(stepDuration), _duration(duration) {}
    ~ContinuousHaptic() { _tween.Kill(); }
    ContinuousHaptic(const ContinuousHaptic&) = delete;
    ContinuousHaptic& operator=(const ContinuousHaptic&) = delete;

    void Play();
    void Stop();
    void SetAmplitude(float amplitude);
    void SetFrequency(float frequency);
    bool IsPlaying() const { return _isPlaying; }

private:
    void Pulse();

    HapticFeedback& _haptics;
    float _stepDuration;
    float _duration;
    float _amplitude = 0;
    float _frequency = 0;
    bool _isPlaying = false;
    Engine::Tween _tween;
    int _steps = 0;
};

} // namespace Frostmere::Haptic
