#include "game/analytics/AnalyticsApplicationEvents.h"

#include "engine/di/Container.h"
#include "game/analytics/RunsCustomSegmentAnalyticsService.h"

namespace Frostmere::Analytics {

void AnalyticsApplicationEvents::Inject(Engine::Container& container) {
    // The segment service is the analytics installer's, beside this component.
    Construct(&container.Resolve<RunsCustomSegmentAnalyticsService>());
}

void AnalyticsApplicationEvents::OnApplicationFocus(bool hasFocus) {
    if (_customSegment) _customSegment->OnApplicationFocus(hasFocus);
}

} // namespace Frostmere::Analytics
