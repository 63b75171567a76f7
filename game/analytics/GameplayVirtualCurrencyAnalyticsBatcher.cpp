/*
 * Gathers batched currency transactions into one pending record and hands it to the economy writer
 * as a single event. Initialize subscribes and reads back a stored record; Tick then waits for
 * readiness and tries one flush. Later transactions extend the record and rewrite its stored copy,
 * and a restart or an outside call to FlushBatch sends it. The record and its text under KEY are
 * dropped only after the writer has taken it.
 */
#include "game/analytics/GameplayVirtualCurrencyAnalyticsBatcher.h"

#include "engine/core/Log.h"
#include "game/analytics/EconomyAnalytics.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Analytics {

GameplayVirtualCurrencyAnalyticsBatcher::~GameplayVirtualCurrencyAnalyticsBatcher() { Dispose(); }

void GameplayVirtualCurrencyAnalyticsBatcher::Initialize() {
    _subscriptions.push_back(EventBus<RestartEvent>::Register(this, &GameplayVirtualCurrencyAnalyticsBatcher::OnRestart));
    _subscriptions.push_back(
        EventBus<CurrencyTransactionEvent>::Register(this, &GameplayVirtualCurrencyAnalyticsBatcher::OnCurrencyTransaction));
    _registered = true;
    Load();
}

void GameplayVirtualCurrencyAnalyticsBatcher::Dispose() {
    _waitingForReady = false;
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
}

void GameplayVirtualCurrencyAnalyticsBatcher::Load() {
    if (LocalStorage::HasStore() && LocalStorage::HasKey(KEY)) {
        std::string error;
        auto stored = VirtualCurrencyTransactionAnalyticsData::FromJson(LocalStorage::GetString(KEY), &error);
        _batchedTransactionData.reset();
        if (stored) _batchedTransactionData.emplace(std::move(*stored));
        // The unreadable text stays until the next batched transaction overwrites it.
        if (!_batchedTransactionData)
            Engine::Log::Error("[GameplayVirtualCurrencyAnalyticsBatcher] Cannot read the stored batch: {}", error);
    }
    // Set even when nothing was stored; the flush in Tick then finds no record and returns.
    _waitingForReady = true;
}

void GameplayVirtualCurrencyAnalyticsBatcher::Tick() {
    if (!_waitingForReady || !_analytics.IsReady()) return;
    // Cleared first, so start-up makes a single attempt; a batch that stays stored waits for a
    // later flush.
    _waitingForReady = false;
    FlushBatch();
}

void GameplayVirtualCurrencyAnalyticsBatcher::OnRestart(const RestartEvent& e) {
    if (e.startType == LevelStartType::Restart) FlushBatch();
}

void GameplayVirtualCurrencyAnalyticsBatcher::OnCurrencyTransaction(const CurrencyTransactionEvent& e) {
    if (!e.isBatched) return;
    // The first transaction fixes the button and location; later ones add only type, amount,
    // currency and reason, also to a record restored by Load.
    if (!_batchedTransactionData) _batchedTransactionData.emplace(e.buttonID, e.buttonName, e.location);
    _batchedTransactionData->AddTransaction(e.transactionType, e.transactionAmount, e.currency, e.transactionReason);
    if (LocalStorage::HasStore()) LocalStorage::SetString(KEY, _batchedTransactionData->ToJson());
}

void GameplayVirtualCurrencyAnalyticsBatcher::FlushBatch() {
    if (!_batchedTransactionData) return;
    EconomyAnalytics* economy = _analytics.EconomyOrNull();
    // Without the writer the batch stays stored and goes out after the next start-up.
    if (!economy) {
        Engine::Log::WarningOnce("batcher-no-economy",
                                 "[GameplayVirtualCurrencyAnalyticsBatcher] Analytics is not ready; the batch stays stored");
        return;
    }
    // The stored copy is deleted last, so a stop during the send leaves the batch to go out again
    // rather than be lost.
    economy->VirtualCurrencyTransaction(*_batchedTransactionData);
    _batchedTransactionData.reset();
    if (LocalStorage::HasStore()) LocalStorage::DeleteKey(KEY);
}

} // namespace Frostmere::Analytics
