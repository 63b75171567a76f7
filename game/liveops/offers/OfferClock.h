#pragma once
// The clock the scheduled offers judge their windows by: the server-corrected time, idle while
// it is not valid. A build with no time server set has no server time to wait for, so it judges
// by the trusted clock instead: the device's, held against moves back (both carry the debug
// offset only where the tools are built).
#include "game/shell/clocks/DateTime.h"

namespace Frostmere {
class IServerTimeProvider;
class ITimeProvider;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::ScheduledOffers {

class IOfferClock {
public:
    virtual ~IOfferClock() = default;
    virtual bool IsTimeValid() const = 0;
    // Only while valid.
    virtual DateTime UtcNow() const = 0;
};

class OfferClock final : public IOfferClock {
public:
    // device: null when a time server is set (no fallback then).
    OfferClock(const IServerTimeProvider& server, const ITimeProvider* device) : _server(server), _device(device) {}
    bool IsTimeValid() const override;
    DateTime UtcNow() const override;

private:
    const IServerTimeProvider& _server;
    const ITimeProvider* _device;
};

} // namespace Frostmere::Runtime::Features::ScheduledOffers
