/*
 * Turns haptic requests into rumble on the first suitable gamepad, which is looked up again for
 * each request. Presets and emphasis taps are single timed rumbles. A constant vibration also
 * stores its strength, frequency and end time, so that the setters can send the remainder again
 * with new values.
 */
#include "engine/services/HapticRumble.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

SDL_GameController* RumblePad() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // Only pads the input system has opened; we never open one ourselves.
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (pad && SDL_GameControllerHasRumble(pad)) return pad;
    }
    return nullptr;
}

// Scales 0..1 to SDL's 16-bit range with rounding, so 0.5 becomes 32768.
Uint16 Motor(float strength) { return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 65535.0f)); }

} // namespace

HapticRumble::Pattern HapticRumble::PresetPattern(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Selection: return {0.0f, 0.35f, 20};
    case HapticPreset::LightImpact: return {0.25f, 0.45f, 30};
    case HapticPreset::MediumImpact: return {0.5f, 0.6f, 45};
    case HapticPreset::HeavyImpact: return {0.9f, 0.75f, 70};
    case HapticPreset::RigidImpact: return {0.55f, 1.0f, 35};
    }
    return {0, 0, 0};
}

// Frequency divides the amplitude between the two motors: 0.8 at 0.25 gives low 0.6 and high 0.2.
HapticRumble::Pattern HapticRumble::Blend(float amplitude, float frequency, std::uint32_t milliseconds) {
    const float a = std::clamp(amplitude, 0.0f, 1.0f), f = std::clamp(frequency, 0.0f, 1.0f);
    return {a * (1 - f), a * f, milliseconds};
}

bool HapticRumble::Rumble(const Pattern& pattern) const {
    SDL_GameController* pad = RumblePad();
    return pad && SDL_GameControllerRumble(pad, Motor(pattern.low), Motor(pattern.high), pattern.milliseconds) == 0;
}

// Depends on the pads present at the moment of the call, so a stored answer can go stale.
HapticCapabilities HapticRumble::Capabilities() const {
    const bool pad = RumblePad() != nullptr;
    return {pad, pad, pad, pad};
}

void HapticRumble::PlayPreset(HapticPreset preset) { Rumble(PresetPattern(preset)); }

void HapticRumble::PlayEmphasis(float amplitude, float frequency) { Rumble(Blend(amplitude, frequency, 40)); }

void HapticRumble::PlayConstant(float amplitude, float frequency, float seconds) {
    _amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    _frequency = std::clamp(frequency, 0.0f, 1.0f);
    // A negative duration counts as 0, which makes Restate return without rumbling.
    const auto ms = static_cast<std::uint64_t>(std::max(0.0f, seconds) * 1000.0f);
    _constantEnd = SDL_GetTicks64() + ms;
    Restate();
}

void HapticRumble::SetConstantAmplitude(float amplitude) {
    _amplitude = std::clamp(amplitude, 0.0f, 1.0f);
    Restate();
}

void HapticRumble::SetConstantFrequency(float frequency) {
    _frequency = std::clamp(frequency, 0.0f, 1.0f);
    Restate();
}

// A new rumble replaces the running one, so a live change re-sends the rest of the vibration.
void HapticRumble::Restate() {
    const std::uint64_t now = SDL_GetTicks64();
    // Makes the setters do nothing once the vibration is over, and keeps the unsigned subtraction
    // below from wrapping.
    if (now >= _constantEnd) return;
    Rumble(Blend(_amplitude, _frequency, static_cast<std::uint32_t>(_constantEnd - now)));
}

void HapticRumble::Stop() {
    // Cleared so that a later setter cannot restart the stopped vibration.
    _constantEnd = 0;
    Rumble({0, 0, 0});
}

} // namespace Engine
