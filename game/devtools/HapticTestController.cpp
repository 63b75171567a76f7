#include "game/devtools/HapticTestController.h"

#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/haptics/IContinuousHaptic.h"

#include <algorithm>

namespace Frostmere {
namespace {
float Unit(float value) { return std::clamp(value, 0.0f, 1.0f); }
} // namespace

void HapticTestController::OnFirstBackendToggle(bool on) {
    if (on) HapticFeedback::Init();
}
void HapticTestController::OnSecondBackendToggle(bool on) {
    if (on) HapticFeedback::Init();
}
void HapticTestController::OnAmplitude(float value) { _amplitude = Unit(value); }
void HapticTestController::OnFrequency(float value) { _frequency = Unit(value); }
void HapticTestController::OnContinuousAmplitude(float value) {
    _continuousAmplitude = Unit(value);
    HapticFeedback::Continuous().SetAmplitude(_continuousAmplitude);
}
void HapticTestController::OnContinuousFrequency(float value) {
    _continuousFrequency = Unit(value);
    HapticFeedback::Continuous().SetFrequency(_continuousFrequency);
}
void HapticTestController::onClickLight() { HapticFeedback::Play(Haptic::HapticType::Light); }
void HapticTestController::onClickMedium() { HapticFeedback::Play(Haptic::HapticType::Medium); }
void HapticTestController::onClickHeavy() { HapticFeedback::Play(Haptic::HapticType::Heavy); }
void HapticTestController::onClickVibrate() {
    auto& continuous = HapticFeedback::Continuous();
    continuous.SetAmplitude(_continuousAmplitude);
    continuous.SetFrequency(_continuousFrequency);
    continuous.Play(60);
}
void HapticTestController::onClickStop() { HapticFeedback::Continuous().Stop(); }
void HapticTestController::onClickEmphasis() { HapticFeedback::PlayEmphasis(_amplitude, _frequency); }

} // namespace Frostmere

std::string ScreenshotHandler::SavePath() const {
    constexpr std::string_view assets = "Assets/";
    return _savePath.starts_with(assets) ? _savePath.substr(assets.size()) : _savePath;
}

std::filesystem::path ScreenshotHandler::GetFilePath(std::string_view fileName) const {
    return _dataFolder.string() + "/" + SavePath() + "/" + std::string(fileName) + ".png";
}
