#pragma once
// The frame-rate target over the game window, with the display modes read from the device.
#include "game/shell/settings/DisplaySettings.h"
#include "game/shell/settings/IFrameRateTarget.h"

namespace Engine {
class DeviceInfo;
class Window;
} // namespace Engine

namespace Frostmere {

class WindowFrameRateTarget final : public IFrameRateTarget {
public:
    WindowFrameRateTarget(Engine::Window& window, const Engine::DeviceInfo& device) : _window(&window), _device(&device) {}

    std::vector<double> DisplayRefreshRates() const override;
    void SetTargetFrameRate(int framesPerSecond) override;
    int TargetFrameRate() const override;

private:
    Engine::Window* _window;
    const Engine::DeviceInfo* _device;
};

// Full screen and window size over the game window.
class WindowDisplayTarget final : public IDisplayTarget {
public:
    WindowDisplayTarget(Engine::Window& window, bool startSizeAsked);
    void SetFullscreen(bool fullscreen) override;
    void SetResolution(DisplayResolution resolution) override;
    DisplayResolution DesktopSize() const override;
    DisplayResolution StartSize() const override { return _startSize; }
    bool StartSizeAsked() const override { return _startSizeAsked; }

private:
    Engine::Window* _window;
    DisplayResolution _startSize;
    bool _startSizeAsked;
};

} // namespace Frostmere
