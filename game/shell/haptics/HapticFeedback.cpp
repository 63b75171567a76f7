/*
 * Gates each tap on the player's option, the continuous vibration and the time since the last tap,
 * then passes it to the RichHapticModule. Taps arrive by direct call or as a HapticTapEvent, and
 * both end in Play. Without a device there is no module, and the calls do nothing, except
 * Continuous, which throws.
 */
#include "game/shell/haptics/HapticFeedback.h"

#include "engine/services/HapticDevice.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/haptics/IContinuousHaptic.h"
#include "game/shell/haptics/RichHapticModule.h"
#include "game/shell/settings/Settings.h"

#include <stdexcept>

namespace Frostmere {

// The module keeps a pointer to the device, so the device must outlive this object.
HapticFeedback::HapticFeedback(Environment environment) : _environment(std::move(environment)) {
    if (_environment.device) {
        _mainModule = std::make_unique<Haptic::RichHapticModule>(*_environment.device, _environment.tweens);
        _mainModule->Init();
    }
    _taps = EventBus<HapticTapEvent>::Register(this, [this](const HapticTapEvent& e) { Play(e.type); });
}

// Defined here because the header only declares RichHapticModule, and unique_ptr needs the full
// type to delete it.
HapticFeedback::~HapticFeedback() = default;

Haptic::IContinuousHaptic& HapticFeedback::Continuous() {
    if (!_mainModule || !_mainModule->ContinuousHaptic()) throw std::logic_error("Call Init() before using HapticFeedback.");
    return *_mainModule->ContinuousHaptic();
}

float HapticFeedback::Now() const { return _environment.unscaledTime ? static_cast<float>(_environment.unscaledTime()) : 0.0f; }

// The module check comes before Continuous(), which would throw without one. With a last tap at
// 10.00 s, one at 10.02 is refused and one at 10.03 plays. Without a clock Now() stays 0, so only
// the first tap passes.
bool HapticFeedback::MayTap() {
    if (!Settings::Haptic()) return false;
    if (!_mainModule) return false;
    if (Continuous().IsPlaying()) return false; // no tap interrupts the continuous vibration
    return Now() - _lastHapticTime >= TapSpacing;
}

void HapticFeedback::Play(Haptic::HapticType vibrationType) {
    if (!MayTap()) return;
    _lastHapticTime = Now();
    switch (vibrationType) {
    case Haptic::HapticType::Light: _mainModule->Light(); break;
    case Haptic::HapticType::Medium: _mainModule->Medium(); break;
    case Haptic::HapticType::Heavy: _mainModule->Heavy(); break;
    case Haptic::HapticType::None: break;
    }
}

void HapticFeedback::PlayEmphasis(float amplitude, float frequency) {
    if (!MayTap()) return;
    if (_mainModule->SupportsEmphasis()) _mainModule->PlayEmphasis(amplitude, frequency);
    else Play(Haptic::HapticType::Light);
}

void HapticFeedback::ConstantPulse(float amplitude, float frequency, float seconds) {
    if (Settings::Haptic()) PlayConstantPulse(amplitude, frequency, seconds);
}

// Does not look at the haptics option, so a vibration can still be stopped after the player turns
// it off.
void HapticFeedback::StopContinuous() {
    if (_mainModule) Continuous().Stop();
}

bool HapticFeedback::SupportsAmplitudeControl() const { return _mainModule && _mainModule->SupportsAmplitudeControl(); }

// Checks neither the option nor the spacing; ConstantPulse and ContinuousHaptic::Play check the
// option before they come here.
void HapticFeedback::PlayConstantPulse(float amplitude, float frequency, float seconds) {
    if (_mainModule) _mainModule->Device().PlayConstant(amplitude, frequency, seconds);
}

} // namespace Frostmere
