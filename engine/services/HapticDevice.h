#pragma once
// The haptics the game can ask of a device: preset taps, emphasis taps with amplitude and
// frequency, and one constant vibration whose amplitude and frequency change while it runs.
// Amplitudes and frequencies are 0..1.
#include <memory>

namespace Engine {

enum class HapticPreset { Selection, LightImpact, MediumImpact, HeavyImpact, RigidImpact };

struct HapticCapabilities {
    bool presets = false;
    bool emphasis = false;
    // Constant vibrations with a live amplitude; without it a constant vibration plays the
    // fallback preset instead.
    bool amplitudeControl = false;
    bool frequencyControl = false;
};

class IHapticDevice {
public:
    virtual ~IHapticDevice() = default;
    virtual HapticCapabilities Capabilities() const = 0;
    virtual void PlayPreset(HapticPreset preset) = 0;
    virtual void PlayEmphasis(float amplitude, float frequency) = 0;
    virtual void PlayConstant(float amplitude, float frequency, float seconds) = 0;
    virtual void SetConstantAmplitude(float amplitude) = 0;
    virtual void SetConstantFrequency(float frequency) = 0;
    virtual void SetFallbackPreset(HapticPreset preset) = 0;
    virtual void Stop() = 0;
};

// Rumble on a connected gamepad; headless runs get a recording device that feels nothing.
std::unique_ptr<IHapticDevice> CreateHapticDevice(bool headless);

} // namespace Engine
