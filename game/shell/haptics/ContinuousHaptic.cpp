/*
 * Play works out how many pulses are still to follow, and Pulse sends one and schedules the next
 * through a tween until that count runs out or Stop kills the tween.
 */
#include "game/shell/haptics/ContinuousHaptic.h"

#include "engine/services/HapticDevice.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/haptics/RichHapticModule.h"
#include "game/shell/settings/Settings.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Haptic {

void ContinuousHaptic::SetAmplitude(float amplitude) { _amplitude = std::clamp(amplitude, 0.0f, 1.0f); }

void ContinuousHaptic::SetFrequency(float frequency) { _frequency = std::clamp(frequency, 0.0f, 1.0f); }

void ContinuousHaptic::Play() {
    if (!Settings::Haptic() || _isPlaying) return;
    _tween.Kill();
    // _steps counts the pulses after the first. A duration of 1 with a step of 0.25 gives n = 4
    // and _steps = 3, so four pulses; a duration of 0 gives n = 0 and still one pulse.
    if (_duration == -1) {
        _steps = -1;
    } else {
        const int n = _stepDuration > 0 ? static_cast<int>(std::ceil(_duration / _stepDuration)) : 1;
        _steps = n >= 1 ? n - 1 : n;
    }
    Pulse();
    _isPlaying = true;
}

void ContinuousHaptic::Pulse() {
    if (_haptics.SupportsAmplitudeControl()) _haptics.PlayConstantPulse(_amplitude, _frequency, _stepDuration);
    else _haptics.Light();
    // An endless train keeps -1, as only positive counts go down. Without tweens the train ends
    // after this pulse.
    if (_steps == -1 || _steps > 0) {
        if (_steps > 0) --_steps;
        if (auto* tweens = _haptics.Tweens()) _tween = tweens->DelayedCall(_stepDuration, [this] { Pulse(); });
    }
}

void ContinuousHaptic::Stop() {
    if (!_isPlaying) return;
    _tween.Kill();
    _isPlaying = false;
}

} // namespace Frostmere::Haptic
