#include "game/analytics/AnalyticsApplicationEvents.h"

#include "engine/di/Container.h"
#include "game/analytics/RunsCustomSegmentAnalyticsService.h"

namespace Frostmere::Analytics {

void AnalyticsApplicationEvents::Inject(Engine::Container& container) {
    Construct(container.TryResolve<RunsCustomSegmentAnalyticsService>());
}

void AnalyticsApplicationEvents::OnApplicationFocus(bool hasFocus) {
    if (_customSegment) _customSegment->OnApplicationFocus(hasFocus);
}

} // namespace Frostmere::Analytics
