/*
 * Keeps the strengths a tester has chosen and turns button presses into calls on the game's
 * haptics; a second class builds the file paths of captured icons. The emphasis values are only
 * stored until the emphasis is pressed, while the continuous values are also passed on at once
 * when the device is ready. Single taps need only a haptics object, whereas the continuous calls
 * also need it to be initialized.
 */
#include "game/devtools/HapticTestController.h"

#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/haptics/IContinuousHaptic.h"

#include <algorithm>

namespace Frostmere {
namespace {
// Holds values to 0..1, so 1.4 becomes 1 and -0.2 becomes 0.
float Unit(float value) { return std::clamp(value, 0.0f, 1.0f); }
} // namespace

bool HapticTestController::Ready() const { return _haptics && _haptics->IsInitialized(); }
// The game's haptics come up with the game; the toggles have nothing left to start.
void HapticTestController::OnFirstBackendToggle(bool) {}
void HapticTestController::OnSecondBackendToggle(bool) {}
void HapticTestController::OnAmplitude(float value) { _amplitude = Unit(value); }
void HapticTestController::OnFrequency(float value) { _frequency = Unit(value); }
void HapticTestController::OnContinuousAmplitude(float value) {
    // Stored even when the device isn't ready, so that onClickVibrate can apply it later.
    _continuousAmplitude = Unit(value);
    if (Ready()) _haptics->Continuous().SetAmplitude(_continuousAmplitude);
}
void HapticTestController::OnContinuousFrequency(float value) {
    _continuousFrequency = Unit(value);
    if (Ready()) _haptics->Continuous().SetFrequency(_continuousFrequency);
}
void HapticTestController::onClickLight() {
    if (_haptics) _haptics->Play(Haptic::HapticType::Light);
}
void HapticTestController::onClickMedium() {
    if (_haptics) _haptics->Play(Haptic::HapticType::Medium);
}
void HapticTestController::onClickHeavy() {
    if (_haptics) _haptics->Play(Haptic::HapticType::Heavy);
}
void HapticTestController::onClickVibrate() {
    if (!Ready()) return;
    auto& continuous = _haptics->Continuous();
    // Both values are sent again before playing, because a change made while the device wasn't
    // ready reached only the fields.
    continuous.SetAmplitude(_continuousAmplitude);
    continuous.SetFrequency(_continuousFrequency);
    continuous.Play(60);
}
void HapticTestController::onClickStop() {
    if (Ready()) _haptics->Continuous().Stop();
}
void HapticTestController::onClickEmphasis() {
    if (_haptics) _haptics->PlayEmphasis(_amplitude, _frequency);
}

} // namespace Frostmere

// The data folder takes the place of a leading "Assets/", so "Assets/Art/Icons" becomes
// "Art/Icons"; other paths pass unchanged.
std::string ScreenshotHandler::SavePath() const {
    constexpr std::string_view assets = "Assets/";
    return _savePath.starts_with(assets) ? _savePath.substr(assets.size()) : _savePath;
}

// Only composes the path and creates no folder. The name is used as given, so the caller must pass
// one that is fit for a file name.
std::filesystem::path ScreenshotHandler::GetFilePath(std::string_view fileName) const {
    return _dataFolder.string() + "/" + SavePath() + "/" + std::string(fileName) + ".png";
}
