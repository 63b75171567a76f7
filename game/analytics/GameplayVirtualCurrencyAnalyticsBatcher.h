#pragma once
// Collects the batched transactions of a run (pickups, the launch's spend, the end-of-run
// rewards) into one record, stored after every change, and sends it as one event when the end
// screen is done, when the run is restarted from inside, or after the next start-up when the
// game was closed in between.
#include "game/analytics/NeighbourTypes.h"
#include "game/analytics/VirtualCurrencyTransactionAnalyticsData.h"
#include "game/shell/events/RunEvents.h"

#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

#include <optional>
#include <vector>

namespace Frostmere::Analytics {

class IGameAnalytics;

class GameplayVirtualCurrencyAnalyticsBatcher final : public Engine::IInitializable,
                                                      public Engine::ITickable,
                                                      public Engine::IDisposable {
public:
    static constexpr const char* KEY = "gameplay_virtual_currency_analytics_batcher";

    explicit GameplayVirtualCurrencyAnalyticsBatcher(IGameAnalytics& analytics) : _analytics(analytics) {}
    ~GameplayVirtualCurrencyAnalyticsBatcher() override;

    void Initialize() override;
    // Waits, a frame at a time, for analytics to be ready before sending a batch left over
    // from the last session.
    void Tick() override;
    void Dispose() override;

    // Sends and forgets the pending record; nothing without one.
    void FlushBatch();
    bool HasPendingBatch() const { return _batchedTransactionData.has_value(); }
    const std::optional<VirtualCurrencyTransactionAnalyticsData>& PendingBatch() const { return _batchedTransactionData; }

private:
    void Load();
    void OnRestart(const RestartEvent& e);
    void OnCurrencyTransaction(const CurrencyTransactionEvent& e);

    IGameAnalytics& _analytics;
    std::optional<VirtualCurrencyTransactionAnalyticsData> _batchedTransactionData;
    bool _waitingForReady = false;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
