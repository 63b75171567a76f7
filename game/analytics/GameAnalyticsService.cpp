/*
 * Owns the four analytics writers and keeps the run descriptor fresh. The constructor only stores
 * its inputs and takes the live slot; Initialize completes the context, subscribes to level load
 * and run end, then builds the writers from that context. Until then the accessors throw through
 * Require, while readiness depends on the provider's descriptor alone. Dispose drops the
 * subscriptions before it disposes the writers.
 */
#include "game/analytics/GameAnalyticsService.h"

#include "game/analytics/AdAnalytics.h"
#include "game/analytics/EconomyAnalytics.h"
#include "game/analytics/LevelAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"

#include <stdexcept>
#include <utility>

namespace Frostmere::Analytics {
namespace {

template <typename T>
T& Require(const std::unique_ptr<T>& writer, const char* name) {
    if (!writer)
        throw std::logic_error(std::string("GameAnalyticsService::") + name +
                               ": analytics is not set up yet; wait for IGameAnalytics::IsReady()");
    return *writer;
}

} // namespace

GameAnalyticsService::GameAnalyticsService(AnalyticsContext context, LiveAnalytics* live, Neighbours neighbours)
    : _context(context), _live(live), _neighbours(std::move(neighbours)) {
    if (_live) _live->current = this;
}

GameAnalyticsService::~GameAnalyticsService() {
    Dispose();
    // The slot is cleared only while it still holds this facade, so a newer one that has replaced
    // it stays.
    if (_live && _live->current == this) _live->current = nullptr;
}

void GameAnalyticsService::Initialize() {
    // Runs before the writers are built, because they take the context by value and would miss
    // sources filled in later. The exchange empties the member, so the callback runs at most once.
    if (_neighbours) std::exchange(_neighbours, {})(_context);
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &GameAnalyticsService::UpdateActualRunInfo));
    _subscriptions.push_back(EventBus<RunEndedEvent>::Register(this, &GameAnalyticsService::UpdateActualRunInfo));
    _registered = true;
    // Sets the descriptor at once, so readiness need not wait for the first event.
    UpdateActualRunInfo();
    _level = std::make_unique<LevelAnalytics>(_context);
    _economy = std::make_unique<EconomyAnalytics>(_context);
    _ad = std::make_unique<AdAnalytics>(_context);
    _meta = std::make_unique<MetaAnalytics>(_context);
}

void GameAnalyticsService::Dispose() {
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
    if (_level) _level->Dispose();
    if (_economy) _economy->Dispose();
    if (_meta) _meta->Dispose();
}

void GameAnalyticsService::UpdateActualRunInfo() {
    if (_context.run) _context.provider.SetRunInfo(_context.run->GetRunInfo(0));
}

bool GameAnalyticsService::IsReady() const { return _context.provider.ActualRunInfo().has_value(); }

LevelAnalytics& GameAnalyticsService::Level() { return Require(_level, "Level"); }
EconomyAnalytics& GameAnalyticsService::Economy() { return Require(_economy, "Economy"); }
AdAnalytics& GameAnalyticsService::AD() { return Require(_ad, "AD"); }
MetaAnalytics& GameAnalyticsService::Meta() { return Require(_meta, "Meta"); }

} // namespace Frostmere::Analytics
