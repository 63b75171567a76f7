#pragma once
// One continuous vibration whose amplitude and frequency (0..1) can change while it plays.
namespace Frostmere::Haptic {

class IContinuousHaptic {
public:
    virtual ~IContinuousHaptic() = default;
    virtual void Play(float duration) = 0;
    virtual void Stop() = 0;
    virtual void SetAmplitude(float amplitude) = 0;
    virtual void SetFrequency(float frequency) = 0;
    virtual bool IsPlaying() const = 0;
};

} // namespace Frostmere::Haptic
