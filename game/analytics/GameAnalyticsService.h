#pragma once
// The analytics facade. The container makes it with the game scene; from its initialise step on
// the four writers are reachable from anywhere as GameAnalyticsService::Level() and so on, and
// the provider's run descriptor is kept current (on every level load and run end).
#include "game/analytics/AnalyticsContext.h"

#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

#include <memory>
#include <vector>

namespace Frostmere::Analytics {

class LevelAnalytics;
class EconomyAnalytics;
class AdAnalytics;
class MetaAnalytics;

class GameAnalyticsService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    // Any source may be null; its parameters then read as zeros.
    explicit GameAnalyticsService(AnalyticsContext context);
    ~GameAnalyticsService() override;
    GameAnalyticsService(const GameAnalyticsService&) = delete;
    GameAnalyticsService& operator=(const GameAnalyticsService&) = delete;

    void Initialize() override;
    void Dispose() override;

    // A provider is set and has a run descriptor. Waiters check it once per frame.
    static bool IsReady();
    // The writers; calling one before the facade's initialise step is a caller error (throws).
    static LevelAnalytics& Level();
    static EconomyAnalytics& Economy();
    static AdAnalytics& AD();
    static MetaAnalytics& Meta();
    static EconomyAnalytics* EconomyOrNull();
    static MetaAnalytics* MetaOrNull();

private:
    void UpdateActualRunInfo();

    AnalyticsContext _context;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
