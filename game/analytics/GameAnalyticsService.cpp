#include "game/analytics/GameAnalyticsService.h"

#include "game/analytics/AdAnalytics.h"
#include "game/analytics/EconomyAnalytics.h"
#include "game/analytics/LevelAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"

#include <stdexcept>

namespace Frostmere::Analytics {
namespace {

struct Statics {
    IAnalyticsProvider* provider = nullptr;
    const GameAnalyticsService* owner = nullptr;
    std::unique_ptr<LevelAnalytics> level;
    std::unique_ptr<EconomyAnalytics> economy;
    std::unique_ptr<AdAnalytics> ad;
    std::unique_ptr<MetaAnalytics> meta;
};

Statics& State() {
    static Statics statics;
    return statics;
}

template <typename T>
T& Require(const std::unique_ptr<T>& writer, const char* name) {
    if (!writer)
        throw std::logic_error(std::string("GameAnalyticsService::") + name +
                               ": analytics is not set up yet; wait for GameAnalyticsService::IsReady()");
    return *writer;
}

} // namespace

GameAnalyticsService::GameAnalyticsService(AnalyticsContext context) : _context(context) {
    State().provider = &_context.provider;
    State().owner = this;
}

GameAnalyticsService::~GameAnalyticsService() {
    Dispose();
    // The writers hold this scene's services; they must not outlive them.
    Statics& s = State();
    if (s.owner != this) return;
    s.level.reset();
    s.economy.reset();
    s.ad.reset();
    s.meta.reset();
    s.provider = nullptr;
    s.owner = nullptr;
}

void GameAnalyticsService::Initialize() {
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &GameAnalyticsService::UpdateActualRunInfo));
    _subscriptions.push_back(EventBus<RunEndedEvent>::Register(this, &GameAnalyticsService::UpdateActualRunInfo));
    _registered = true;
    UpdateActualRunInfo();
    Statics& s = State();
    s.level = std::make_unique<LevelAnalytics>(_context);
    s.economy = std::make_unique<EconomyAnalytics>(_context);
    s.ad = std::make_unique<AdAnalytics>(_context);
    s.meta = std::make_unique<MetaAnalytics>(_context);
}

void GameAnalyticsService::Dispose() {
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
    Statics& s = State();
    if (s.owner != this) return;
    if (s.level) s.level->Dispose();
    if (s.economy) s.economy->Dispose();
    if (s.meta) s.meta->Dispose();
}

void GameAnalyticsService::UpdateActualRunInfo() {
    if (_context.run) _context.provider.SetRunInfo(_context.run->GetRunInfo(0));
}

bool GameAnalyticsService::IsReady() {
    const Statics& s = State();
    return s.provider && s.provider->ActualRunInfo().has_value();
}

LevelAnalytics& GameAnalyticsService::Level() { return Require(State().level, "Level"); }
EconomyAnalytics& GameAnalyticsService::Economy() { return Require(State().economy, "Economy"); }
AdAnalytics& GameAnalyticsService::AD() { return Require(State().ad, "AD"); }
MetaAnalytics& GameAnalyticsService::Meta() { return Require(State().meta, "Meta"); }
EconomyAnalytics* GameAnalyticsService::EconomyOrNull() { return State().economy.get(); }
MetaAnalytics* GameAnalyticsService::MetaOrNull() { return State().meta.get(); }

} // namespace Frostmere::Analytics
