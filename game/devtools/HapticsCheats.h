#pragma once
// The panel's page "Haptics": every haptic pattern through the haptics test controller, and the
// skin icon capture (the current frame written as a PNG under the icon folder).
#include "game/devtools/HapticTestController.h"
#include "game/devtools/ICheatCategory.h"

#include <functional>
#include <optional>

namespace Frostmere::Runtime::Cheats {

class HapticsCheats final : public ICheatCategory {
public:
    using Capture = std::function<bool(const std::filesystem::path& file)>;
    HapticsCheats(std::filesystem::path dataFolder, Capture capture, HapticFeedback* haptics = nullptr)
        : _controller(haptics), _icons(std::move(dataFolder)), _capture(std::move(capture)) {}
    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override;
    HapticTestController& Controller() { return _controller; }
    // Writes the current frame as the icon of that name; the file, or nothing when it failed.
    std::optional<std::filesystem::path> CaptureIcon(const std::string& name);

private:
    std::string _name = "Haptics";
    HapticTestController _controller;
    ScreenshotHandler _icons;
    Capture _capture;
    std::string _iconName = "skin";
    std::string _lastCapture;
};

} // namespace Frostmere::Runtime::Cheats
