#pragma once
// Short taps of three strengths, the emphasis tap and the continuous vibration, for the whole
// process. Every vibration follows the player's haptics option, and taps are spaced at least
// 0.025 s of unscaled time apart.
#include "game/shell/haptics/HapticType.h"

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

class HapticFeedback {
public:
    static constexpr float TapSpacing = 0.025f;
    static constexpr bool IsAB = false;

    struct Environment {
        Engine::IHapticDevice* device = nullptr;
        Engine::TweenManager* tweens = nullptr;
        std::function<double()> unscaledTime; // seconds
    };
    static void SetEnvironment(Environment environment);

    // A second call does nothing.
    static void Init();
    static bool IsInitialized() { return _isInitialized; }
    // Throws std::logic_error("Call Init() before using HapticFeedback.") before Init.
    static Haptic::IContinuousHaptic& Continuous();

    static void Light() { Play(Haptic::HapticType::Light); }
    static void Medium() { Play(Haptic::HapticType::Medium); }
    static void Heavy() { Play(Haptic::HapticType::Heavy); }
    static void Play(Haptic::HapticType vibrationType);
    static void PlayEmphasis(float amplitude, float frequency);

    static bool SupportsAmplitudeControl();
    // For pulse trains: one constant vibration on the device, and the tweens their delays run on.
    static void PlayConstantPulse(float amplitude, float frequency, float seconds);
    static Engine::TweenManager* Tweens() { return _environment.tweens; }

    // Tests start from an uninitialised process.
    static void Reset();

private:
    static bool MayTap();
    static float Now();

    static std::unique_ptr<Haptic::RichHapticModule> _mainModule;
    static Environment _environment;
    static inline bool _isInitialized = false;
    // No tap yet: the first one always may play.
    static inline float _lastHapticTime = -std::numeric_limits<float>::infinity();
};

} // namespace Frostmere
