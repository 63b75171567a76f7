/*
 * Starts a constant vibration on the device and mirrors its end with a real-time tween that clears
 * _isPlaying. Without tweens the flag stays set until Stop.
 */
#include "game/shell/haptics/RichContinuousHaptic.h"

#include "engine/services/HapticDevice.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/settings/Settings.h"

#include <algorithm>

namespace Frostmere::Haptic {

void RichContinuousHaptic::Play(float duration) {
    if (!Settings::Haptic()) return;
    // Kills the previous timer too; otherwise it would mark the new vibration as ended too early.
    Stop();
    _duration = duration;
    _isPlaying = true;
    if (_tweens) _tween = _tweens->DelayedCall(duration, [this] { _isPlaying = false; }, Engine::TweenClock::Real);
    _device->SetFallbackPreset(Engine::HapticPreset::LightImpact);
    _device->PlayConstant(_amplitude, _frequency, duration);
}

void RichContinuousHaptic::Stop() {
    _tween.Kill();
    _isPlaying = false;
    _device->Stop();
}

// The value is clamped and kept for the next Play, so 1.4 becomes 1; the device hears of it at
// once only during a vibration.
void RichContinuousHaptic::SetAmplitude(float amplitude) {
    _amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    if (_isPlaying) _device->SetConstantAmplitude(_amplitude);
}

void RichContinuousHaptic::SetFrequency(float frequency) {
    _frequency = std::clamp(frequency, 0.0f, 1.0f);
    if (_isPlaying) _device->SetConstantFrequency(_frequency);
}

} // namespace Frostmere::Haptic
