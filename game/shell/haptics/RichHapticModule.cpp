/*
 * Translates the game's taps into device presets and owns the continuous vibration. Init must run
 * before ContinuousHaptic() is used, since it returns null until then.
 */
#include "game/shell/haptics/RichHapticModule.h"

#include "engine/services/HapticDevice.h"
#include "game/shell/haptics/RichContinuousHaptic.h"

namespace Frostmere::Haptic {

void RichHapticModule::Init() { _continuous = std::make_unique<RichContinuousHaptic>(*_device, _tweens); }

void RichHapticModule::PlayEmphasis(float amplitude, float frequency) { _device->PlayEmphasis(amplitude, frequency); }

void RichHapticModule::Light() { _device->PlayPreset(Engine::HapticPreset::Selection); }

// Medium plays the device's light impact, because Light already uses the softer-named Selection
// preset.
void RichHapticModule::Medium() { _device->PlayPreset(Engine::HapticPreset::LightImpact); }

void RichHapticModule::Heavy() { _device->PlayPreset(Engine::HapticPreset::RigidImpact); }

// Asked of the device at each call; HapticFeedback falls back to a Light tap when this is false.
bool RichHapticModule::SupportsEmphasis() const { return _device->Capabilities().emphasis; }

bool RichHapticModule::SupportsAmplitudeControl() const { return _device->Capabilities().amplitudeControl; }

} // namespace Frostmere::Haptic
