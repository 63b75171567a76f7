/*
 * Appends each haptic request to an event list in call order, with strengths clamped to 0..1 as
 * they are recorded.
 */
#include "engine/services/HapticRecorder.h"

#include <algorithm>

namespace Engine {
namespace {
float Unit(float v) { return std::clamp(v, 0.0f, 1.0f); }
} // namespace

void HapticRecorder::PlayEmphasis(float amplitude, float frequency) {
    // Selection only fills the preset field here; kind tells which fields carry meaning.
    _events.push_back({Kind::Emphasis, HapticPreset::Selection, Unit(amplitude), Unit(frequency)});
}

void HapticRecorder::PlayConstant(float amplitude, float frequency, float seconds) {
    // A negative duration is recorded as 0.
    _events.push_back({Kind::Constant, HapticPreset::Selection, Unit(amplitude), Unit(frequency), std::max(seconds, 0.0f)});
}

void HapticRecorder::SetConstantAmplitude(float amplitude) {
    _events.push_back({Kind::Amplitude, HapticPreset::Selection, Unit(amplitude)});
}

void HapticRecorder::SetConstantFrequency(float frequency) {
    _events.push_back({Kind::Frequency, HapticPreset::Selection, 0, Unit(frequency)});
}

// Counts since construction or the last Clear.
std::size_t HapticRecorder::Count(Kind kind) const {
    return static_cast<std::size_t>(
        std::count_if(_events.begin(), _events.end(), [&](const Event& e) { return e.kind == kind; }));
}

} // namespace Engine
