#pragma once
// A haptic device that writes down what it was asked to play, with the capabilities it is given.
// Tests use it; headless runs use it so that haptic code runs unchanged.
#include "engine/services/HapticDevice.h"

#include <cstddef>
#include <vector>

namespace Engine {

class HapticRecorder final : public IHapticDevice {
public:
    enum class Kind { Preset, Emphasis, Constant, Amplitude, Frequency, Fallback, Stop };
    struct Event {
        Kind kind;
        HapticPreset preset = HapticPreset::Selection;
        float amplitude = 0;
        float frequency = 0;
        float seconds = 0;
        bool operator==(const Event&) const = default;
    };

    explicit HapticRecorder(HapticCapabilities capabilities = {true, true, true, true}) : _capabilities(capabilities) {}

    HapticCapabilities Capabilities() const override { return _capabilities; }
    void SetCapabilities(HapticCapabilities capabilities) { _capabilities = capabilities; }

    void PlayPreset(HapticPreset preset) override { _events.push_back({Kind::Preset, preset}); }
    void PlayEmphasis(float amplitude, float frequency) override;
    void PlayConstant(float amplitude, float frequency, float seconds) override;
    void SetConstantAmplitude(float amplitude) override;
    void SetConstantFrequency(float frequency) override;
    void SetFallbackPreset(HapticPreset preset) override { _events.push_back({Kind::Fallback, preset}); }
    void Stop() override { _events.push_back({Kind::Stop}); }

    const std::vector<Event>& Events() const { return _events; }
    std::size_t Count(Kind kind) const;
    void Clear() { _events.clear(); }

private:
    HapticCapabilities _capabilities;
    std::vector<Event> _events;
};

} // namespace Engine
