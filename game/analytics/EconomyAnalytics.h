#pragma once
// Currency analytics: one "virtualCurrencyTransaction" for every transaction that is not
// batched, and the soft and hard currency user properties kept current.
#include "game/analytics/AnalyticsContext.h"
#include "game/analytics/VirtualCurrencyTransactionAnalyticsData.h"

#include "engine/core/Connection.h"

#include <vector>

namespace Frostmere::Analytics {

class EconomyAnalytics {
public:
    explicit EconomyAnalytics(AnalyticsContext context);
    ~EconomyAnalytics();
    EconomyAnalytics(const EconomyAnalytics&) = delete;
    EconomyAnalytics& operator=(const EconomyAnalytics&) = delete;

    // Sends one event for the record, then disposes the record.
    void VirtualCurrencyTransaction(VirtualCurrencyTransactionAnalyticsData& data);
    // Log only: a skin purchase was clicked in the shop.
    void CharacterBuy(std::int32_t id, const std::string& name, std::int32_t price);
    void Dispose();

private:
    void OnCurrencyTransaction(const CurrencyTransactionEvent& e);

    AnalyticsContext _context;
    Currency* _coins = nullptr;
    Currency* _diamonds = nullptr;
    Engine::Connection _coinsSubscription;
    Engine::Connection _diamondsSubscription;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
