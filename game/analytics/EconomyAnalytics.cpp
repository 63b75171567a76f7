/*
 * Keeps the provider's soft and hard currency in step with the coin and diamond balances, and logs
 * transactions that arrive on the event bus. Subscriptions are made in the constructor and last
 * until Dispose. A transaction becomes a record, then a parameter map with balances, upgrades,
 * best score and, during a known run, the mission.
 */
#include "game/analytics/EconomyAnalytics.h"

#include "game/analytics/AnalyticsUtils.h"
#include "game/shell/events/EventBus.h"

#include <fmt/format.h>

namespace Frostmere::Analytics {
namespace {

// Returns a pointer into the currencies, not a copy, so it is valid only as long as they are. An
// unknown id gives null, and the constructor then skips that currency.
Currency* Find(Currencies* currencies, const char* id) {
    if (!currencies) return nullptr;
    try {
        return &currencies->Get(id);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

} // namespace

EconomyAnalytics::EconomyAnalytics(AnalyticsContext context) : _context(context) {
    _coins = Find(_context.currencies, Currencies::CoinsId);
    _diamonds = Find(_context.currencies, Currencies::DiamondsId);
    IAnalyticsProvider& provider = _context.provider;
    if (_coins) {
        // The handler captures the provider rather than this object, so the provider must outlive
        // the subscription.
        _coinsSubscription = _coins->OnUpdated.Add(
            [&provider](std::int32_t value, bool) { provider.SetSoftCurrency(fmt::format("{}", value)); });
        // Sends the present balance at once, because the subscription reports only later updates.
        provider.SetSoftCurrency(fmt::format("{}", _coins->Value()));
    }
    if (_diamonds) {
        _diamondsSubscription = _diamonds->OnUpdated.Add(
            [&provider](std::int32_t value, bool) { provider.SetHardCurrency(fmt::format("{}", value)); });
        provider.SetHardCurrency(fmt::format("{}", _diamonds->Value()));
    }
    _subscriptions.push_back(EventBus<CurrencyTransactionEvent>::Register(this, &EconomyAnalytics::OnCurrencyTransaction));
    _registered = true;
}

EconomyAnalytics::~EconomyAnalytics() { Dispose(); }

void EconomyAnalytics::Dispose() {
    if (!_registered) return;
    _coinsSubscription.Release();
    _diamondsSubscription.Release();
    _subscriptions.clear();
    _registered = false;
}

void EconomyAnalytics::OnCurrencyTransaction(const CurrencyTransactionEvent& e) {
    // Batched transactions are left out here, so they cause no event of their own from this
    // handler.
    if (e.isBatched) return;
    VirtualCurrencyTransactionAnalyticsData record(e.buttonID, e.buttonName, e.location);
    record.AddTransaction(e.transactionType, e.transactionAmount, e.currency, e.transactionReason);
    VirtualCurrencyTransaction(record);
}

void EconomyAnalytics::VirtualCurrencyTransaction(VirtualCurrencyTransactionAnalyticsData& data) {
    // The record's own parameters come first, and the blocks below add to the same map; a key
    // shared with an adding block would be an error.
    AnalyticsParams map = VirtualCurrencyTransactionAnalyticsDataMapping::ToCompleteAnalyticsParams(data);
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    AnalyticsUtils::AddUpgradesInfo(_context, map);
    AnalyticsUtils::AddBestScoreInfo(map, _context.BestPercentage());
    // Outside a run the mission keys are absent, not zero.
    if (const auto& run = _context.provider.ActualRunInfo()) AnalyticsUtils::AddMissionInfo(_context, *run, map);
    _context.provider.LogEvent("virtualCurrencyTransaction", map, false);
    // The record is disposed once logged, which is why it is taken by non-const reference; callers
    // must not send it again.
    data.Dispose();
}

void EconomyAnalytics::CharacterBuy(std::int32_t id, const std::string& name, std::int32_t price) {
    AnalyticsParams map;
    map.Add("id", id);
    map.Add("name", name);
    map.Add("price", price);
    AnalyticsUtils::AddBestScoreInfo(map, _context.BestPercentage());
    // Goes to the provider's debug log call, unlike transactions, which use LogEvent.
    _context.provider.LogDebug("CHARACTER_BUY", map);
}

} // namespace Frostmere::Analytics
