#include "game/shell/settings/WindowFrameRateTarget.h"

#include "engine/render/Window.h"
#include "engine/services/DeviceInfo.h"

namespace Frostmere {

std::vector<double> WindowFrameRateTarget::DisplayRefreshRates() const { return _device->RefreshRates(); }

void WindowFrameRateTarget::SetTargetFrameRate(int framesPerSecond) { _window->SetTargetFrameRate(framesPerSecond); }

int WindowFrameRateTarget::TargetFrameRate() const { return _window->TargetFrameRate(); }

} // namespace Frostmere
