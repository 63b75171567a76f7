/*
 * Forwards the settings' frame-rate and display requests to the engine window, and reads refresh
 * rates from the device. Both classes keep plain pointers, so window and device must outlive them.
 */
#include "game/shell/settings/WindowFrameRateTarget.h"

#include "engine/render/Window.h"
#include "engine/services/DeviceInfo.h"

namespace Frostmere {

std::vector<double> WindowFrameRateTarget::DisplayRefreshRates() const { return _device->RefreshRates(); }

void WindowFrameRateTarget::SetTargetFrameRate(int framesPerSecond) { _window->SetTargetFrameRate(framesPerSecond); }

int WindowFrameRateTarget::TargetFrameRate() const { return _window->TargetFrameRate(); }

WindowDisplayTarget::WindowDisplayTarget(Engine::Window& window, bool startSizeAsked)
    : _window(&window), _startSize{window.Width(), window.Height()}, _startSizeAsked(startSizeAsked) {}

DisplayResolution WindowDisplayTarget::DesktopSize() const { return {_window->DesktopWidth(), _window->DesktopHeight()}; }

void WindowDisplayTarget::SetFullscreen(bool fullscreen) {
    _window->SetFullscreen(fullscreen);
    // Sizes picked in full screen were stored but not applied. Choosing 1600 x 900 there takes
    // effect here, on return to a window.
    if (!fullscreen) SetResolution(DisplaySettings::Resolution());
}

void WindowDisplayTarget::SetResolution(DisplayResolution resolution) {
    _window->SetResolution(resolution.width, resolution.height);
}

} // namespace Frostmere
