#pragma once
// A build with no time server has no server day to wait for: the trusted clock (the device's,
// held against moves back, with its debug offset) stands in for the server's, always valid.
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/clocks/ITimeProvider.h"

namespace Frostmere {

class DeviceServerTime final : public IServerTimeProvider {
public:
    explicit DeviceServerTime(const ITimeProvider& device) : _device(device) {}
    DateTime UtcNow() const override { return _device.UtcNow(); }
    bool IsServerTimeValid() const override { return true; }
    CallbackList<bool>& OnServerTimeValidChanged() override { return _validChanged; }

private:
    const ITimeProvider& _device;
    CallbackList<bool> _validChanged;
};

} // namespace Frostmere
