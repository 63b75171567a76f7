#pragma once
// Haptics as gamepad rumble (SDL): the low-frequency motor carries weight, the high-frequency
// motor carries crispness, so frequency sets the balance between them. Uses the first open
// gamepad that can rumble, found afresh on every call so that hot-plugging just works; with none,
// it reports no capabilities and plays nothing.
#include "engine/services/HapticDevice.h"

#include <cstdint>

namespace Engine {

class HapticRumble final : public IHapticDevice {
public:
    struct Pattern {
        float low, high;  // motor strengths 0..1
        std::uint32_t milliseconds;
    };
    static Pattern PresetPattern(HapticPreset preset);
    static Pattern Blend(float amplitude, float frequency, std::uint32_t milliseconds);

    HapticCapabilities Capabilities() const override;
    void PlayPreset(HapticPreset preset) override;
    void PlayEmphasis(float amplitude, float frequency) override;
    void PlayConstant(float amplitude, float frequency, float seconds) override;
    void SetConstantAmplitude(float amplitude) override;
    void SetConstantFrequency(float frequency) override;
    // Rumble always has amplitude control, so the fallback is never needed.
    void SetFallbackPreset(HapticPreset) override {}
    void Stop() override;

private:
    bool Rumble(const Pattern& pattern) const;
    void Restate();

    float _amplitude = 0, _frequency = 0;
    std::uint64_t _constantEnd = 0; // SDL ticks
};

} // namespace Engine
