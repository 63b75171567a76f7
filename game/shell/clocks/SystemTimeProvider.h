#pragma once
// The device's UTC time plus the debug offset.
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
