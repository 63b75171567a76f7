/*
 * Server time wins whenever it is valid; the device clock, when one was given, fills the gaps and
 * keeps the offers' time valid throughout.
 */
#include "game/liveops/offers/OfferClock.h"

#include "game/shell/clocks/IServerTimeProvider.h"

namespace Frostmere::Runtime::Features::ScheduledOffers {

bool OfferClock::IsTimeValid() const { return _device || _server.IsServerTimeValid(); }

DateTime OfferClock::UtcNow() const {
    if (_server.IsServerTimeValid()) return _server.UtcNow();
    return _device ? _device->UtcNow() : _server.UtcNow();
}

} // namespace Frostmere::Runtime::Features::ScheduledOffers
