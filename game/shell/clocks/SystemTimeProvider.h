#pragma once
// The trusted UTC time (the device's clock held against moves back) plus the debug offset.
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"

namespace Frostmere {

class SystemTimeProvider : public ITimeProvider {
public:
    explicit SystemTimeProvider(const TimeProviderCheatOffset& offset) : _offset(offset) {}
    DateTime UtcNow() const override;

private:
    const TimeProviderCheatOffset& _offset;
};

} // namespace Frostmere
