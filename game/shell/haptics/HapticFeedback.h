#pragma once
// Short taps of three strengths, the emphasis tap and the continuous vibration of one game. The
// game's container owns it and hands it out as IHaptics; controls that are no service's (a
// button, a toggle) ask for their tap with a HapticTapEvent. Every vibration follows the player's
// haptics option, and taps are spaced at least 0.025 s of unscaled time apart.
#include "engine/core/Connection.h"
#include "game/shell/haptics/HapticType.h"
#include "game/shell/types/IRideLinks.h"

#include <functional>
#include <limits>
#include <memory>

namespace Engine {
class IHapticDevice;
class TweenManager;
} // namespace Engine

namespace Frostmere {

namespace Haptic {
class IContinuousHaptic;
class RichHapticModule;
} // namespace Haptic

class HapticFeedback final : public IHaptics {
public:
    static constexpr float TapSpacing = 0.025f;
    static constexpr bool IsAB = false;

    struct Environment {
        Engine::IHapticDevice* device = nullptr;
        Engine::TweenManager* tweens = nullptr;
        std::function<double()> unscaledTime; // seconds
    };
    // Without a device nothing vibrates; with one the module is brought up at once.
    explicit HapticFeedback(Environment environment);
    ~HapticFeedback() override;
    HapticFeedback(const HapticFeedback&) = delete;
    HapticFeedback& operator=(const HapticFeedback&) = delete;

    bool IsInitialized() const { return _mainModule != nullptr; }
    // Throws std::logic_error("Call Init() before using HapticFeedback.") without a device.
    Haptic::IContinuousHaptic& Continuous();

    void Light() override { Play(Haptic::HapticType::Light); }
    void Medium() override { Play(Haptic::HapticType::Medium); }
    void Heavy() override { Play(Haptic::HapticType::Heavy); }
    void Play(Haptic::HapticType vibrationType);
    void PlayEmphasis(float amplitude, float frequency);
    void ConstantPulse(float amplitude, float frequency, float seconds) override;
    void StopContinuous() override;

    bool SupportsAmplitudeControl() const;
    // For pulse trains: one constant vibration on the device, and the tweens their delays run on.
    void PlayConstantPulse(float amplitude, float frequency, float seconds);
    Engine::TweenManager* Tweens() const { return _environment.tweens; }
    const Engine::IHapticDevice* Device() const { return _environment.device; }

private:
    bool MayTap();
    float Now() const;

    Environment _environment;
    std::unique_ptr<Haptic::RichHapticModule> _mainModule;
    // No tap yet: the first one always may play.
    float _lastHapticTime = -std::numeric_limits<float>::infinity();
    Engine::Connection _taps;
};

} // namespace Frostmere
