#pragma once
// A developer's handle on every haptic pattern, for a haptics test screen or the panel: the three
// taps, the emphasis with its amplitude and frequency, and the continuous vibration.
#include <filesystem>
#include <string>
#include <string_view>

namespace Frostmere {

class HapticFeedback;

class HapticTestController {
public:
    // The game's haptics; none (a game without a device) leaves every press doing nothing.
    explicit HapticTestController(HapticFeedback* haptics = nullptr) : _haptics(haptics) {}
    bool Ready() const;
    void OnFirstBackendToggle(bool on);
    void OnSecondBackendToggle(bool on);
    void OnAmplitude(float value);
    void OnFrequency(float value);
    void OnContinuousAmplitude(float value);
    void OnContinuousFrequency(float value);
    void onClickLight();
    void onClickMedium();
    void onClickHeavy();
    void onClickVibrate();
    void onClickStop();
    void onClickEmphasis();

    float Amplitude() const { return _amplitude; }
    float Frequency() const { return _frequency; }
    float ContinuousAmplitude() const { return _continuousAmplitude; }
    float ContinuousFrequency() const { return _continuousFrequency; }

private:
    HapticFeedback* _haptics = nullptr;
    float _amplitude = 0;
    float _frequency = 0;
    float _continuousAmplitude = 0;
    float _continuousFrequency = 0;
};

} // namespace Frostmere

// Names the picture files of captured skin icons.
class ScreenshotHandler {
public:
    static constexpr const char* DefaultSavePath = "Art/Textures/Sprites/Skins Icons";
    explicit ScreenshotHandler(std::filesystem::path dataFolder, std::string savePath = DefaultSavePath)
        : _dataFolder(std::move(dataFolder)), _savePath(std::move(savePath)) {}
    std::string SavePath() const;
    std::filesystem::path GetFilePath(std::string_view fileName) const;

private:
    std::filesystem::path _dataFolder;
    std::string _savePath;
};
