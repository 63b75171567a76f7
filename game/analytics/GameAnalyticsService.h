#pragma once
// The analytics facade. The container makes it with the game scene and hands it out as
// IGameAnalytics; from its initialise step on it holds the four writers, and it keeps the
// provider's run descriptor current (on every level load and run end).
#include "game/analytics/AnalyticsContext.h"
#include "game/analytics/IGameAnalytics.h"

#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

#include <functional>
#include <memory>
#include <vector>

namespace Frostmere::Analytics {

class GameAnalyticsService final : public IGameAnalytics, public Engine::IInitializable, public Engine::IDisposable {
public:
    // Fills the context's sources at the initialise step.
    using Neighbours = std::function<void(AnalyticsContext&)>;

    // Any source may be null; its parameters then read as zeros. The facade sits in `live`, when
    // given, for as long as it lives. Sources that report through the facade themselves (the run,
    // the event pass) come through `neighbours`, read once the scope is built.
    explicit GameAnalyticsService(AnalyticsContext context, LiveAnalytics* live = nullptr, Neighbours neighbours = {});
    ~GameAnalyticsService() override;
    GameAnalyticsService(const GameAnalyticsService&) = delete;
    GameAnalyticsService& operator=(const GameAnalyticsService&) = delete;

    void Initialize() override;
    void Dispose() override;

    bool IsReady() const override;
    LevelAnalytics& Level() override;
    EconomyAnalytics& Economy() override;
    AdAnalytics& AD() override;
    MetaAnalytics& Meta() override;
    EconomyAnalytics* EconomyOrNull() override { return _economy.get(); }
    MetaAnalytics* MetaOrNull() override { return _meta.get(); }

private:
    void UpdateActualRunInfo();

    AnalyticsContext _context;
    LiveAnalytics* _live;
    Neighbours _neighbours;
    // Made at the initialise step; they hold this scene's services and go with the facade.
    std::unique_ptr<LevelAnalytics> _level;
    std::unique_ptr<EconomyAnalytics> _economy;
    std::unique_ptr<AdAnalytics> _ad;
    std::unique_ptr<MetaAnalytics> _meta;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
