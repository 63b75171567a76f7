#include "game/analytics/AnalyticsApplicationEvents.h"

#include "engine/di/Container.h"
#include "game/analytics/RunsCustomSegmentAnalyticsService.h"

namespace Frostmere::Analytics {

void AnalyticsApplicationEvents::Inject(Engine::Container& container) {
    // Optional: the segment service is the analytics installer's; without it there is nothing to tell.
    Construct(container.TryResolve<RunsCustomSegmentAnalyticsService>());
}

void AnalyticsApplicationEvents::OnApplicationFocus(bool hasFocus) {
    if (_customSegment) _customSegment->OnApplicationFocus(hasFocus);
}

} // namespace Frostmere::Analytics
