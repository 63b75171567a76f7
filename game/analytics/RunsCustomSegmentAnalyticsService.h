#pragma once
// The custom-segment user property: the average runs per active day ("2.46"), sent at start
// and at every focus gain when its text changed.
#include "game/analytics/IAnalyticsProvider.h"
#include "game/analytics/NeighbourTypes.h"

#include "engine/di/EntryPoints.h"

#include <optional>
#include <string>

namespace Frostmere::Analytics {

class RunsCustomSegmentAnalyticsService final : public Engine::IStartable, public Engine::IDisposable {
public:
    RunsCustomSegmentAnalyticsService(IAnalyticsProvider& provider, IDailyCoreRunsProvider* dailyCoreRuns)
        : _provider(provider), _dailyCoreRuns(dailyCoreRuns) {}

    void Start() override;
    void Dispose() override { _started = false; }
    // The application's focus changes; the app forwards them.
    void OnApplicationFocus(bool hasFocus);

    // "0.##" in the invariant culture: at most two decimals, no trailing zeros.
    static std::string FormatSegment(float average);

private:
    void Report();

    IAnalyticsProvider& _provider;
    IDailyCoreRunsProvider* _dailyCoreRuns;
    std::optional<std::string> _lastSegment;
    bool _started = false;
};

} // namespace Frostmere::Analytics
