/*
 * Keeps the frame clocks and the fixed-step clock. BeginFrame advances the frame clocks, and each
 * EndFixedStep moves fixed time on by one step.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace Engine {

double Time::WallSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void Time::SetFixedDeltaTime(float seconds) {
    // The negated comparison refuses NaN as well.
    if (!(seconds > 0.0001f) || !std::isfinite(seconds))
        throw std::invalid_argument("Time::SetFixedDeltaTime: the step must be a positive number of seconds");
    _fixedDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) { _timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f; }

void Time::SetMaximumDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0) _maximumDeltaTime = seconds;
}

void Time::BeginFrame(double realDeltaSeconds) {
    if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0) realDeltaSeconds = 0;
    _realSeconds += realDeltaSeconds;
    _unscaledDeltaTime = static_cast<float>(realDeltaSeconds);
    _unscaledSeconds += realDeltaSeconds;
    // The cap comes before the scale: a 0.5 s frame at scale 0.5 with the default cap gives about
    // 0.167 s, while unscaled time gains the full 0.5 s.
    _deltaTime = std::min(_unscaledDeltaTime, _maximumDeltaTime) * _timeScale;
    _gameSeconds += _deltaTime;
}

void Time::BeginFixedStep() { _inFixedStep = true; }

void Time::EndFixedStep() {
    _inFixedStep = false;
    _fixedSeconds += _fixedDeltaTime;
}

} // namespace Engine
