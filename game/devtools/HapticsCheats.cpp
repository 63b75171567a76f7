/*
 * Draws the test page for haptics and, below it, a field and button that save an icon picture.
 * Slider values live in the controller: each frame reads them from it, draws them and hands the
 * result back. Capturing goes through CaptureIcon, which cleans the name, has the path built and
 * calls the supplied capture function; the outcome is kept as text so it stays visible on later
 * frames.
 */
#include "game/devtools/HapticsCheats.h"

#include "engine/core/Log.h"
#include "game/devtools/CheatManager.h"

#include <cctype>

namespace Frostmere::Runtime::Cheats {

std::optional<std::filesystem::path> HapticsCheats::CaptureIcon(const std::string& name) {
    // The name becomes a file name: letters, digits, '_' and '-' only.
    std::string safe;
    // Other characters are dropped, not replaced, so "../my skin" becomes "myskin" and can't leave
    // the icon folder. The cast is needed because isalnum is undefined for negative char values.
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') safe += c;
    // A name may have no permitted character left, and calling an empty std::function would throw.
    if (safe.empty() || !_capture) return std::nullopt;
    const std::filesystem::path file = _icons.GetFilePath(safe);
    if (!_capture(file)) return std::nullopt;
    return file;
}

void HapticsCheats::DrawCategory() {
    // Read once, so the whole haptics section uses the same state within a frame.
    const bool ready = _controller.Ready();
    CheatManager::SectionHeader("Haptics");
    if (!ready) CheatManager::Label("No haptic device");
    CheatManager::SetEnabled(ready);
    const auto [light, medium] = CheatManager::ButtonPair("Light", "Medium", 56);
    if (light) _controller.onClickLight();
    if (medium) _controller.onClickMedium();
    if (CheatManager::Button("Heavy", 56)) _controller.onClickHeavy();
    CheatManager::Label("Emphasis amplitude / frequency");
    // These two setters only store a value, so calling them every frame costs nothing on the
    // device.
    _controller.OnAmplitude(CheatManager::Slider(_controller.Amplitude(), 0, 1));
    _controller.OnFrequency(CheatManager::Slider(_controller.Frequency(), 0, 1));
    if (CheatManager::Button("Emphasis", 56)) _controller.onClickEmphasis();
    CheatManager::Label("Continuous amplitude / frequency");
    const float amplitude = CheatManager::Slider(_controller.ContinuousAmplitude(), 0, 1);
    // This setter also drives the device, so it is called only when the slider has moved.
    if (ready && amplitude != _controller.ContinuousAmplitude()) _controller.OnContinuousAmplitude(amplitude);
    const float frequency = CheatManager::Slider(_controller.ContinuousFrequency(), 0, 1);
    if (ready && frequency != _controller.ContinuousFrequency()) _controller.OnContinuousFrequency(frequency);
    const auto [vibrate, stop] = CheatManager::ButtonPair("Vibrate 60 s", "Stop", 56);
    if (vibrate) _controller.onClickVibrate();
    if (stop) _controller.onClickStop();
    // The icon capture below doesn't depend on a haptic device.
    CheatManager::SetEnabled(true);

    CheatManager::Separator();
    CheatManager::SectionHeader("Skin Icon Capture");
    _iconName = CheatManager::TextField(_iconName);
    if (CheatManager::Button("Capture Icon", 56)) {
        const auto file = CaptureIcon(_iconName);
        _lastCapture = file ? file->string() : "Capture failed";
        Engine::Log::Info("[ScreenshotHandler] {}", _lastCapture);
    }
    if (!_lastCapture.empty()) CheatManager::Label(_lastCapture);
}

} // namespace Frostmere::Runtime::Cheats
